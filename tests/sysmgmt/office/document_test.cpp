// The document store: numbers from the sequence "文档编号" that no document
// holds, imports that always add, and the delete that keeps a document in use.
#include "office_fixture.h"

#include "core/ui/services.h"
#include "sysmgmt/office/sm_document.h"

using namespace oftest;

class DocumentTest : public OfficeTest {
protected:
    int add(const QVariant& values) {
        Out o;
        EXPECT_EQ(sm_document_insert(env(), values, o.code, o.msg, o.result), 1) << o.msg.toStdString();
        return o.result.isValid() ? ridOf(o.result) : 0;
    }
    QStringList numbers() {
        return selectColumn(QStringLiteral("select fno from sm_document order by rid"),
                            QStringLiteral("fno"));
    }
    qv::ScopedScriptedServices ui;
};
QVTEST_ON_BOTH_DATABASES(DocumentTest);

// A document without values gets empty texts, use count 0 and a fresh
// number; a number in the values is replaced; numbers some document holds are
// passed over and stay used.
TEST_P(DocumentTest, InsertTakesAFreeNumber) {
    Out o;
    ASSERT_EQ(sm_document_insert(env(), bag({}), o.code, o.msg, o.result), 1) << o.msg.toStdString();
    const qv::RecordSetPtr rs = rows(o.result);
    rs->first();
    EXPECT_EQ(rs->value(QStringLiteral("fno")).toString(), QStringLiteral("WD0000000001"));
    EXPECT_EQ(rs->value(QStringLiteral("rid")).toInt(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("orderno")).toInt(), 1);
    EXPECT_EQ(rs->value(QStringLiteral("usedcnt")).toInt(), 0);
    for (const char* c : {"name", "content", "flag"}) {
        EXPECT_FALSE(rs->isNull(rs->fieldIndex(QLatin1String(c)))) << c;
        EXPECT_EQ(rs->value(QLatin1String(c)).toString(), QString()) << c;
    }

    exec(QStringLiteral("insert into sm_document (rid, orderno, fno, usedcnt) values "
                        "(10, 10, 'WD0000000002', 0), (11, 11, 'WD0000000003', 0)"));
    add(bag({{QStringLiteral("fno"), QStringLiteral("MINE")},
             {QStringLiteral("content"), QStringLiteral("合同.doc")}}));
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("WD0000000001"), QStringLiteral("WD0000000002"),
                                      QStringLiteral("WD0000000003"), QStringLiteral("WD0000000004")}));
    EXPECT_EQ(counter(2), 4);
    EXPECT_EQ(scalar(QStringLiteral("select content from sm_document where rid=12")).toString(),
              QStringLiteral("合同.doc"));
}

// Every imported row is a new document with a number of its own, whatever
// number it carried.
TEST_P(DocumentTest, ImportingTwiceAddsTwice) {
    Tcio_sm_document facade;
    Out o;
    for (int round = 0; round < 2; ++round)
        for (const char* content : {"a", "b"})
            ASSERT_EQ(facade.LoadExcel(env(),
                                       bag({{QStringLiteral("fno"), QStringLiteral("WD0000000001")},
                                            {QStringLiteral("content"), QString::fromLatin1(content)}}),
                                       o.code, o.msg, o.result),
                      1)
                << o.msg.toStdString();
    EXPECT_EQ(numbers(), (QStringList{QStringLiteral("WD0000000001"), QStringLiteral("WD0000000002"),
                                      QStringLiteral("WD0000000003"), QStringLiteral("WD0000000004")}));
    EXPECT_EQ(count(QStringLiteral("sm_document where content='a'")), 2);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// A document in use stays and the delete still succeeds, handing back its
// row; a document not in use goes; one that is gone cannot be deleted.
TEST_P(DocumentTest, DeleteKeepsADocumentInUse) {
    const int used = add(bag({{QStringLiteral("usedcnt"), 3}}));
    const int unused = add(bag({}));
    Tcio_sm_document facade;
    Out o;
    ASSERT_EQ(facade.Delete(env(), used, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_TRUE(o.msg.isEmpty());
    EXPECT_EQ(columnOf(o.result, QStringLiteral("usedcnt")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(count(QStringLiteral("sm_document")), 2);

    ASSERT_EQ(facade.Delete(env(), unused, o.code, o.msg, o.result), 1) << o.msg.toStdString();
    EXPECT_FALSE(o.result.isValid());
    EXPECT_EQ(count(QStringLiteral("sm_document")), 1);

    EXPECT_EQ(facade.Delete(env(), unused, o.code, o.msg, o.result), 0);
    const QString gone =
        QStringLiteral("按照主键进行[文档(sm_document)]的记录定位时，未定位到记录，可能记录已被别人删除!");
    EXPECT_EQ(o.msg, gone);
    EXPECT_EQ(ui->lastText(), gone);
    EXPECT_EQ(ui->messages.size(), 1);
}

// An update writes the columns the values name, empty ones as empty values;
// values that name no column write nothing.
TEST_P(DocumentTest, UpdateWritesOnlyItsColumns) {
    const int rid =
        add(bag({{QStringLiteral("content"), QStringLiteral("x")}, {QStringLiteral("usedcnt"), 2}}));
    Tcio_sm_document facade;
    Out o;
    ASSERT_EQ(facade.Update(env(), rid, bag({{QStringLiteral("category"), QStringLiteral("合同\\销售")}}),
                            o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select content from sm_document")).toString(), QStringLiteral("x"));
    EXPECT_EQ(scalar(QStringLiteral("select hkind from sm_document")).toString(), QString());

    ASSERT_EQ(facade.Update(env(), rid,
                            bag({{QStringLiteral("content"), QStringLiteral("y")},
                                 {QStringLiteral("usedcnt"), QStringLiteral("")}}),
                            o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(columnOf(o.result, QStringLiteral("content")), QStringList{QStringLiteral("y")});
    EXPECT_EQ(columnOf(o.result, QStringLiteral("usedcnt")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(columnOf(o.result, QStringLiteral("fno")), QStringList{QStringLiteral("WD0000000001")});
}

// The category path is a column: insert, import and update write it, and a
// document without one has the empty path.
TEST_P(DocumentTest, TheCategoryIsStored) {
    const QString sales = QStringLiteral("合同\\销售");
    add(bag({{QStringLiteral("content"), QStringLiteral("a")}, {QStringLiteral("hkind"), sales}}));
    const int plain = add(bag({{QStringLiteral("content"), QStringLiteral("b")}}));
    Tcio_sm_document facade;
    Out o;
    ASSERT_EQ(facade.LoadExcel(env(), bag({{QStringLiteral("content"), QStringLiteral("c")},
                                           {QStringLiteral("hkind"), QStringLiteral("合同")}}),
                               o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(selectColumn(QStringLiteral("select hkind from sm_document order by rid"), QStringLiteral("hkind")),
              (QStringList{sales, QString(), QStringLiteral("合同")}));

    // A drop sends the content with the new path.
    ASSERT_EQ(facade.Update(env(), plain,
                            bag({{QStringLiteral("content"), QStringLiteral("b")}, {QStringLiteral("hkind"), sales}}),
                            o.code, o.msg, o.result),
              1)
        << o.msg.toStdString();
    EXPECT_EQ(columnOf(o.result, QStringLiteral("hkind")), QStringList{sales});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sm_document where hkind like '合同%'")).toInt(), 3);
}

// Without its sequence no document is written, and the text says which
// number could not be had.
TEST_P(DocumentTest, MissingSequenceRefusesTheInsert) {
    exec(QStringLiteral("delete from sm_seqno where rid=2"));
    Out o;
    EXPECT_EQ(sm_document_insert(env(), bag({}), o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg, QStringLiteral("获取[文档编号]流水号出错!"));
    EXPECT_FALSE(o.result.isValid());
    EXPECT_EQ(sm_document_loadexcel(env(), bag({}), o.code, o.msg, o.result), 0);
    EXPECT_EQ(o.msg, QStringLiteral("获取[文档编号]流水号出错!"));
    EXPECT_EQ(count(QStringLiteral("sm_document")), 0);
}

// The content gives back what the caller put there or refuses it: a file's
// bytes that are UTF-8 text come back as that text, byte for byte; bytes that
// no text column can give back (a zero byte, bytes that are no UTF-8) are
// refused alike on both databases, where before one database altered them
// and the other cut them short, both reporting success.
TEST_P(DocumentTest, ContentIsKeptAsGivenOrRefused) {
    const QByteArray utf8 = QStringLiteral("合同\\销售.doc\r\n").toUtf8();
    const int rid = add(bag({{QStringLiteral("content"), utf8}}));
    EXPECT_EQ(scalar(QStringLiteral("select content from sm_document")).toString().toUtf8(), utf8);

    const QString refused = QStringLiteral("[文件内容]的值含有不能作为文本保存的字符");
    const QVariant bad[] = {
        QByteArray("PK\x03\x04\x00\x00rest", 10),
        QByteArray("\xff\xfe\x80"),
        QString(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")),
    };
    for (const QVariant& content : bad) {
        SCOPED_TRACE(content.toByteArray().toHex().toStdString());
        Out o;
        EXPECT_EQ(sm_document_insert(env(), bag({{QStringLiteral("content"), content}}), o.code, o.msg,
                                     o.result),
                  0);
        EXPECT_EQ(o.msg, refused);
        EXPECT_EQ(sm_document_update(env(), rid, bag({{QStringLiteral("content"), content}}), o.code, o.msg,
                                     o.result),
                  0);
        EXPECT_EQ(o.msg, refused);
    }
    EXPECT_EQ(count(QStringLiteral("sm_document")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select content from sm_document")).toString().toUtf8(), utf8);
}
