/*
 * Checks that UTF-8 validation rejects GBK bytes and a cut-off last character, and that
 * decodeUtf8OrGbk reads either encoding, reporting through its flag whether it fell back to GBK.
 */
#include "core/text/gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, TellsUtf8FromGbk) {
    const QString text = QStringLiteral("财务室");
    EXPECT_TRUE(qv::isValidUtf8(text.toUtf8()));
    EXPECT_TRUE(qv::isValidUtf8(QByteArray("plain ascii")));
    EXPECT_FALSE(qv::isValidUtf8(qv::toGbk(text)));
    EXPECT_FALSE(qv::isValidUtf8(text.toUtf8().chopped(1))) << "a cut-off last character";

    bool wasGbk = false;
    EXPECT_EQ(qv::decodeUtf8OrGbk(qv::toGbk(text), &wasGbk), text);
    EXPECT_TRUE(wasGbk);
    EXPECT_EQ(qv::decodeUtf8OrGbk(text.toUtf8(), &wasGbk), text);
    EXPECT_FALSE(wasGbk);
}
