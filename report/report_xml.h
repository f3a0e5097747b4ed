// What the report layer's XML readers (templates, report files) share: they
// read strictly, element by element, and refuse anything they do not know
// with the line and the cause.
#pragma once

#include <QHash>
#include <QString>
#include <QXmlStreamReader>
#include <initializer_list>
#include <utility>

namespace qv::report {

struct XmlFail {
    int line;
    QString cause;
};

class StrictXmlReader {
protected:
    explicit StrictXmlReader(const QByteArray& bytes) : xml_(bytes) {}

    using Attrs = QHash<QString, QString>;

    int line() const { return int(xml_.lineNumber()); }

    void checkXml() {
        if (xml_.hasError()) throw XmlFail{line(), QStringLiteral("XML 错误: %1").arg(xml_.errorString())};
    }

    // Moves to the next start element anywhere; false at the end of the document.
    bool nextElement() {
        while (!xml_.atEnd()) {
            xml_.readNext();
            checkXml();
            if (xml_.isStartElement()) return true;
        }
        checkXml();
        return false;
    }

    // Moves to the next child element of the current element; false at its end.
    // Text other than blanks between elements is refused.
    bool nextChild() {
        while (true) {
            xml_.readNext();
            checkXml();
            if (xml_.isStartElement()) return true;
            if (xml_.isEndElement()) return false;
            if (xml_.isCharacters() && !xml_.isWhitespace())
                throw XmlFail{line(), QStringLiteral("此处不允许文字 \"%1\"").arg(xml_.text().toString().trimmed())};
            if (xml_.atEnd()) {
                checkXml();
                throw XmlFail{line(), QStringLiteral("XML 错误: 文件意外结束")};
            }
        }
    }

    [[noreturn]] void unknownElement() { throw XmlFail{line(), QStringLiteral("未知的元素 <%1>").arg(xml_.name())}; }

    void once(bool& seen, const QString& name) {
        if (seen) throw XmlFail{line(), QStringLiteral("元素 <%1> 重复").arg(name)};
        seen = true;
    }

    void noChildren() {
        if (nextChild()) unknownElement();
    }

    // The element's attributes; `known(name)` tells the ones it may carry.
    template <typename Known>
    Attrs attrsWhere(const Known& known) {
        Attrs out;
        for (const QXmlStreamAttribute& a : xml_.attributes()) {
            const QString n = a.name().toString();
            if (!known(n)) throw XmlFail{line(), QStringLiteral("<%1> 的未知属性 \"%2\"").arg(xml_.name(), n)};
            out.insert(n, a.value().toString());
        }
        return out;
    }

    Attrs attrs(std::initializer_list<const char*> allowed) {
        return attrsWhere([&](const QString& n) {
            for (const char* x : allowed)
                if (n == QLatin1String(x)) return true;
            return false;
        });
    }

    // One of a table's texts; fallback when the attribute is absent.
    template <typename E, std::size_t N>
    E choice(const Attrs& a, const char* name, E fallback, const std::pair<const char*, E> (&table)[N]) {
        const QString key = QLatin1String(name);
        if (!a.contains(key)) return fallback;
        for (const auto& [text, value] : table)
            if (a.value(key) == QLatin1String(text)) return value;
        throw XmlFail{line(), QStringLiteral("属性 \"%1\" 的值 \"%2\" 无效").arg(key, a.value(key))};
    }

    QXmlStreamReader xml_;
};

} // namespace qv::report
