#include "core/text/gbk.h"
#include "core/utl_public.h"

#include <array>
#include <cryptopp/blowfish.h>
#include <cryptopp/ripemd.h>
#include <gtest/gtest.h>

namespace {

using Bytes = std::array<CryptoPP::byte, 8>;

QByteArray hex(const CryptoPP::byte* p, int n) {
    return QByteArray(reinterpret_cast<const char*>(p), n).toHex().toUpper();
}

// A plain, block-by-block rendering of the cipher from its description, used to
// check the chaining rather than only the round trip.
class Reference {
public:
    Reference() {
        CryptoPP::RIPEMD256().CalculateDigest(digest_.data(),
                                              reinterpret_cast<const CryptoPP::byte*>("3B7E9A0C52"), 10);
        bf_.SetKey(digest_.data(), digest_.size());
        Bytes ones;
        ones.fill(0xFF);
        bf_.ProcessBlock(ones.data(), iv_.data());
    }

    QString encrypt(const QString& text) const {
        const QByteArray p = qv::toGbk(text);
        QByteArray c;
        Bytes f = iv_;
        qsizetype i = 0;
        for (; i + 8 <= p.size(); i += 8) {
            Bytes in, out;
            for (int k = 0; k < 8; ++k)
                in[k] = CryptoPP::byte(p[i + k]) ^ f[k];
            bf_.ProcessBlock(in.data(), out.data());
            for (int k = 0; k < 8; ++k) {
                c.append(char(out[k]));
                f[k] = out[k] ^ f[k];
            }
        }
        if (i < p.size()) {
            Bytes b;
            bf_.ProcessBlock(f.data(), b.data());
            for (qsizetype k = 0; i + k < p.size(); ++k)
                c.append(char(CryptoPP::byte(p[i + k]) ^ b[k]));
        }
        return QString::fromLatin1(c.toBase64());
    }

    QByteArray digestHex() const { return hex(digest_.data(), int(digest_.size())); }
    QByteArray ivHex() const { return hex(iv_.data(), 8); }

private:
    std::array<CryptoPP::byte, 32> digest_;
    CryptoPP::Blowfish::Encryption bf_;
    Bytes iv_;
};

} // namespace

// The key digest and the chaining vector that every cipher text starts from;
// the vector also proves the block byte order (two big-endian halves).
TEST(StringCipher, KeyDigestAndInitialVector) {
    const Reference ref;
    EXPECT_EQ(ref.digestHex(),
              QByteArray("9430E685657C7588C7EAC313AB4F6031C279821B09024256C139D4DFBB2D5B2B"));
    EXPECT_EQ(ref.ivHex(), QByteArray("86B221E2E7FBD9A3"));
}

// Cipher texts computed once by an independent implementation on another
// cipher library: a short tail, one whole block, blocks with a tail, GBK input.
TEST(StringCipher, KnownCipherTexts) {
    const struct {
        const char* clear;
        const char* cipher;
    } cases[] = {
        {"sa", "sIs="},
        {"admin", "oo5xsK0="},
        {"12345678", "viS440vgb2M="},
        {"0123456789abcdefX", "4VV4tVUXMR2G4G9SQrwIGtY="},
        {"Vemra合同管理 2025", "q6k93/4Rpfget/wIbHfTc1V7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptString(QString::fromUtf8(c.clear)), QString::fromUtf8(c.cipher)) << c.clear;
        EXPECT_EQ(DecryptString(QString::fromUtf8(c.cipher)), QString::fromUtf8(c.clear)) << c.clear;
    }
}

TEST(StringCipher, EveryLengthFollowsTheChainingAndRoundTrips) {
    const Reference ref;
    const QString ascii = QStringLiteral("abcdefghijklmnopq");
    const QString chinese = QStringLiteral("合同管理系统密码口令");
    QStringList texts;
    for (int n = 0; n <= 17; ++n)
        texts << ascii.left(n);
    for (int n = 1; n <= 9; ++n) {
        texts << chinese.left(n);                       // 2n bytes
        texts << QStringLiteral("x") + chinese.left(n); // 2n + 1 bytes
    }
    for (const QString& text : texts) {
        const int bytes = qv::gbkLength(text);
        const QString cipher = EncryptString(text);
        EXPECT_EQ(cipher, ref.encrypt(text)) << text.toStdString();
        EXPECT_EQ(cipher.size(), 4 * ((bytes + 2) / 3)) << text.toStdString();
        EXPECT_EQ(EncryptString(text), cipher); // nothing is kept between calls
        const QString back = DecryptString(cipher);
        EXPECT_EQ(back, text);
        EXPECT_FALSE(back.isNull());
        EXPECT_FALSE(cipher.isNull());
    }
}

TEST(StringCipher, ReaderSkipsSeparatorsAndRefusesStrayCharacters) {
    // Every character the reader passes over, spread through a valid text.
    EXPECT_EQ(DecryptString(QStringLiteral(" \t\r\n\"'$(4VV4)[tVUX]{MR2G},;:4G9S-_\\*QrwIGtY=\n")),
              QStringLiteral("0123456789abcdefX"));

    for (const QString& bad : {QStringLiteral("oo5x!sK0="), QStringLiteral("oo5xsK0=."),
                               QStringLiteral("合同"), QStringLiteral("oo5x%sK0")}) {
        try {
            DecryptString(bad);
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const EStringFormat& e) {
            EXPECT_STREQ(e.what(), "Input is not an valid MIME Base 64 Format.");
        }
    }
}
