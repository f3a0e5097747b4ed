/*
 * Gathers shared helpers. The message-box functions turn classic flag words and dialog types into
 * a MessageRequest and send it through services(), so tests can script them. WaitCursor pushes and
 * pops the busy cursor. The text, stream and folder helpers stand alone. The string cipher turns
 * text into GBK bytes, runs them through a Blowfish feedback cipher and writes Base64;
 * DecryptString reverses each step.
 */
#include "core/utl_public.h"

#include "core/records/variant.h"
#include "core/text/gbk.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostInfo>
#include <QIODevice>
#include <QUrl>

#include <array>
#include <cryptopp/blowfish.h>
#include <cryptopp/ripemd.h>

using namespace qv;

// ---- message boxes ------------------------------------------------------------------

namespace {

// The box a classic flag word describes. A button layout this program never
// uses falls back to a plain OK box.
MessageRequest requestFromFlags(const QString& caption, const QString& text, int flags) {
    MessageRequest r;
    r.caption = caption;
    r.text = text;
    // Bits 4 to 7 choose the icon and bits 0 to 3 choose the button layout, each read on its own;
    // an unknown icon value gives no icon.
    switch (flags & 0xF0) {
    case MB_ICONSTOP:
        r.icon = MsgIcon::Critical;
        break;
    case MB_ICONQUESTION:
        r.icon = MsgIcon::Question;
        break;
    case MB_ICONEXCLAMATION:
        r.icon = MsgIcon::Warning;
        break;
    case MB_ICONINFORMATION:
        r.icon = MsgIcon::Information;
        break;
    default:
        r.icon = MsgIcon::None;
        break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        r.buttons = mbOK | mbCancel;
        break;
    case MB_ABORTRETRYIGNORE:
        r.buttons = mbAbort | mbRetry | mbIgnore;
        break;
    case MB_YESNOCANCEL:
        r.buttons = mbYes | mbNo | mbCancel;
        break;
    case MB_YESNO:
        r.buttons = mbYes | mbNo;
        break;
    case MB_RETRYCANCEL:
        r.buttons = mbRetry | mbCancel;
        break;
    default:
        r.buttons = mbOK;
        break;
    }
    return r;
}

int flagBox(const QString& caption, const QString& text, int flags) {
    return services().messageBox(requestFromFlags(caption, text, flags));
}

// True only when every wanted bit is in the set; extra bits do not matter.
bool hasAll(TMsgDlgButtons set, TMsgDlgButtons wanted) {
    return (set & wanted) == wanted;
}

} // namespace

int ShowInfo(const QString& text, int flags) {
    return flagBox(QStringLiteral("信息"), text, flags);
}

// The buttons pass through as given. The type picks the caption and the icon together, and
// mtCustom uses the application's display name as its caption.
int ShowMessageDlg(const QString& text, TMsgDlgButtons buttons, TMsgDlgType dlgType) {
    MessageRequest r;
    r.text = text;
    r.buttons = buttons;
    switch (dlgType) {
    case mtWarning:
        r.caption = QStringLiteral("警告");
        r.icon = MsgIcon::Warning;
        break;
    case mtError:
        r.caption = QStringLiteral("错误");
        r.icon = MsgIcon::Critical;
        break;
    case mtInformation:
        r.caption = QStringLiteral("信息");
        r.icon = MsgIcon::Information;
        break;
    case mtConfirmation:
        r.caption = QStringLiteral("确认");
        r.icon = MsgIcon::Question;
        break;
    case mtCustom:
        r.caption = QGuiApplication::applicationDisplayName();
        r.icon = MsgIcon::None;
        break;
    }
    return services().messageBox(r);
}

// Kinds 0 to 4 have their own captions; any other kind gets 提示!.
QString MsgCaption(std::uint8_t kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("警告!");
    case 1:
        return QStringLiteral("错误!");
    case 2:
        return QStringLiteral("信息!");
    case 3:
        return QStringLiteral("确认!");
    case 4:
        return QStringLiteral("定制");
    default:
        return QStringLiteral("提示!");
    }
}

int MsgFlags(std::uint8_t kind, TMsgDlgButtons buttons) {
    int flags;
    // Only the low seven bits of kind choose the icon: 1 stop, 2 information, 3 question, and
    // anything else, 0 included, the exclamation.
    switch (kind & 0x7F) {
    case 1:
        flags = MB_ICONSTOP;
        break;
    case 2:
        flags = MB_ICONINFORMATION;
        break;
    case 3:
        flags = MB_ICONQUESTION;
        break;
    default:
        flags = MB_ICONEXCLAMATION;
        break;
    }
    // The layout is added to the icon value. OK with Cancel is tested first, then Yes, No and
    // Cancel before Yes and No, so mbYes | mbNo | mbCancel gets three buttons.
    if (hasAll(buttons, mbOK | mbCancel))
        flags += MB_OKCANCEL;
    else if (hasAll(buttons, mbYes | mbNo | mbCancel))
        flags += MB_YESNOCANCEL;
    else if (hasAll(buttons, mbYes | mbNo))
        flags += MB_YESNO;
    else if (hasAll(buttons, mbAbort | mbRetry | mbIgnore))
        flags += MB_ABORTRETRYIGNORE;
    return flags;
}

int AppMessageBox(const QString& text, std::uint8_t kind, TMsgDlgButtons buttons) {
    return flagBox(MsgCaption(kind), text, MsgFlags(kind, buttons));
}

int ApiMessageBox(const QString& text, std::uint8_t kind, TMsgDlgButtons buttons) {
    // Same box: the service picks the active window as owner, or none before
    // the main window exists.
    return AppMessageBox(text, kind, buttons);
}

WaitCursor::WaitCursor() {
    // Only a GUI application has a cursor to change; otherwise the guard stays inactive and
    // release does nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        active_ = true;
    }
}

WaitCursor::~WaitCursor() {
    release();
}

void WaitCursor::release() {
    if (active_) QApplication::restoreOverrideCursor();
    active_ = false;
}

// ---- text helpers ---------------------------------------------------------------------

QString VarToTrimStr(const QVariant& s) {
    if (isEmptyValue(s)) return QStringLiteral("");
    const QString text = s.toString();
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every character with code 32 or less counts as blank at either end, control characters
    // included. "\t ab c\n" becomes "ab c", and the inner space stays.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString RemoveInitialCatalog(const QString& connStr) {
    // The key is found without regard to case. From it through its semicolon is cut, and one
    // semicolon is put back. "A=1;Initial Catalog=x;B=2" gives "A=1;;B=2", and "A=1;Initial
    // Catalog=x" gives "A=1;;".
    const qsizetype at = connStr.indexOf(QLatin1String("Initial Catalog"), 0, Qt::CaseInsensitive);
    if (at < 0) return connStr;
    const qsizetype semicolon = connStr.indexOf(QLatin1Char(';'), at);
    const QString after = semicolon < 0 ? QStringLiteral("") : connStr.mid(semicolon + 1);
    return connStr.left(at) + QLatin1Char(';') + after;
}

QString ReplaceFirst(const QString& s, const QString& oldPart, const QString& newPart) {
    // An empty oldPart would match at position 0, so it leaves s unchanged.
    if (oldPart.isEmpty()) return s;
    const qsizetype at = s.indexOf(oldPart, 0, Qt::CaseSensitive);
    if (at < 0) return s;
    QString result = s;
    return result.replace(at, oldPart.size(), newPart);
}

QString TextAfterLastUnderscore(const QString& s) {
    const qsizetype at = s.lastIndexOf(QLatin1Char('_'));
    return at < 0 ? s : s.mid(at + 1);
}

// index counts from 0, and each skipped part needs one more separator. In "a,b,c", index 1 is "b",
// index 2 is "c" (read to the end), and index 3 or a negative index is empty.
QString GetPart(const QString& s, QChar sep, int index) {
    if (index < 0) return QStringLiteral("");
    qsizetype begin = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype next = s.indexOf(sep, begin);
        if (next < 0) return QStringLiteral("");
        begin = next + 1;
    }
    const qsizetype end = s.indexOf(sep, begin);
    return s.mid(begin, end < 0 ? -1 : end - begin);
}

int PartCount(const QString& s, QChar sep) {
    // The count is the separators plus one, empty parts included. "a,b" and "a," both give 2, and
    // only the empty text gives 0.
    return s.isEmpty() ? 0 : int(s.count(sep)) + 1;
}

QString GetLocalHostName() {
    return QHostInfo::localHostName();
}

bool OpenHelpPage(const QString& programFolder, const QString& jobName) {
    // The page is Help/<jobName>.html under programFolder. It goes through services(), so the
    // scripted fake records the URL instead of opening it.
    const QString page = QDir(programFolder).filePath(QStringLiteral("Help/") + jobName + QStringLiteral(".html"));
    return qv::services().openUrl(QUrl::fromLocalFile(page));
}

// ---- byte arrays and streams --------------------------------------------------------

QVariant StreamToVarBytes(QIODevice& stream) {
    // A seekable stream is read from its start, whatever its position; a sequential one is read
    // from where it stands.
    if (!stream.isSequential()) stream.seek(0);
    return QVariant(stream.readAll());
}

void VarBytesToStream(const QVariant& data, QIODevice& stream) {
    // Only a QByteArray value is written. Any other value writes nothing, but a seekable stream is
    // still rewound, so a following read starts at its beginning.
    if (data.metaType().id() == QMetaType::QByteArray) stream.write(data.toByteArray());
    if (!stream.isSequential()) stream.seek(0);
}

// ---- folders ----------------------------------------------------------------------------

QString ProgramFolderText(const QString& folder) {
    // An empty folder means the executable's directory. Backslashes become slashes and one
    // trailing slash is ensured, so "app\bin" gives "app/bin/".
    QString f = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}

QString SelectFolder() {
    FileRequest r;
    r.caption = QStringLiteral("请选择路径:");
    r.showFiles = true;
    return services().existingDirectory(r);
}

void DeleteTree(const QString& dir) {
    const QFileInfo self(dir);
    // A link is removed itself; following it would delete what lies elsewhere.
    if (self.isSymLink()) {
        QFile::remove(dir);
        return;
    }
    // Hidden and system entries are listed too, so that they do not keep the folder from being
    // emptied. Links inside are removed as entries and never followed.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            DeleteTree(entry.absoluteFilePath());
        else
            QFile::remove(entry.absoluteFilePath());
    }
    // rmdir removes the folder only when it is empty, so an entry that could not be removed leaves
    // the folder in place, and no failure is reported.
    QDir().rmdir(dir);
}

void PruneDatedFolders(const QString& dir, const QString& limit) {
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // Only folders whose whole name is a valid yyyy-MM-dd date are considered; other folders
        // are never touched.
        if (!QDate::fromString(name, QStringLiteral("yyyy-MM-dd")).isValid()) continue;
        // Names of this fixed width sort in text order as they do in date order. So each folder
        // before limit is deleted, and one equal to limit stays.
        if (name.compare(limit, Qt::CaseInsensitive) < 0) DeleteTree(entry.absoluteFilePath());
    }
}

// ---- string cipher ---------------------------------------------------------------------

namespace {

// The text StringCipher hashes into the Blowfish key. Changing it makes earlier cipher texts
// decrypt to other bytes.
constexpr char kCipherKey[] = "3B7E9A0C52";
constexpr int kBlock = 8;
using Block = std::array<CryptoPP::byte, kBlock>;

// Blowfish keyed with the RIPEMD-256 digest of the key text, with the chaining
// vector of the stream cipher below. Built fresh per call, so equal clear
// texts always give equal cipher texts.
class StringCipher {
public:
    StringCipher() {
        // The 32-byte RIPEMD-256 digest keys both directions; the text's closing zero is left out
        // of the hash.
        std::array<CryptoPP::byte, CryptoPP::RIPEMD256::DIGESTSIZE> digest;
        CryptoPP::RIPEMD256().CalculateDigest(
            digest.data(), reinterpret_cast<const CryptoPP::byte*>(kCipherKey), sizeof(kCipherKey) - 1);
        enc_.SetKey(digest.data(), digest.size());
        dec_.SetKey(digest.data(), digest.size());
        Block ones;
        ones.fill(0xFF);
        // The starting feedback block is the encryption of a block of all 0xFF bytes.
        enc_.ProcessBlock(ones.data(), iv_.data());
    }

    // Whole blocks: C = E(P ^ F), F ^= C. A tail of n < 8 bytes is XORed with
    // the first n bytes of E(F). No padding: the output is as long as the input.
    QByteArray encrypt(const QByteArray& clear) const { return run(clear, true); }
    // Whole blocks: P = D(C) ^ F, F ^= C; the tail as in encrypt.
    QByteArray decrypt(const QByteArray& cipher) const { return run(cipher, false); }

private:
    QByteArray run(const QByteArray& in, bool encrypting) const {
        QByteArray out(in.size(), Qt::Uninitialized);
        auto* src = reinterpret_cast<const CryptoPP::byte*>(in.constData());
        auto* dst = reinterpret_cast<CryptoPP::byte*>(out.data());
        Block f = iv_;
        Block buf;
        // whole is the size rounded down to full blocks: 13 input bytes give whole 8 and a 5-byte
        // tail.
        const qsizetype whole = in.size() / kBlock * kBlock;
        for (qsizetype at = 0; at < whole; at += kBlock) {
            if (encrypting) {
                for (int i = 0; i < kBlock; ++i)
                    buf[i] = src[at + i] ^ f[i];
                enc_.ProcessBlock(buf.data(), dst + at);
            } else {
                dec_.ProcessBlock(src + at, buf.data());
                for (int i = 0; i < kBlock; ++i)
                    dst[at + i] = buf[i] ^ f[i];
            }
            // The feedback always takes in the cipher block, which is the output when encrypting
            // and the input when decrypting, so both sides build the same sequence of f.
            const CryptoPP::byte* c = encrypting ? dst + at : src + at;
            for (int i = 0; i < kBlock; ++i)
                f[i] ^= c[i];
        }
        if (whole < in.size()) {
            // The tail is XORed with a keystream made from f, the same in both directions, so no
            // padding is needed.
            enc_.ProcessBlock(f.data(), buf.data());
            for (qsizetype i = whole; i < in.size(); ++i)
                dst[i] = src[i] ^ buf[i - whole];
        }
        return out;
    }

    CryptoPP::Blowfish::Encryption enc_;
    CryptoPP::Blowfish::Decryption dec_;
    Block iv_;
};

// Characters the Base64 reader passes over without complaint.
bool isSkipped(char16_t c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '"':
    case '\'':
    case '$':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case ',':
    case ';':
    case ':':
    case '-':
    case '_':
    case '\\':
    case '*':
        return true;
    default:
        return false;
    }
}

int base64Value(char16_t c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Reads MIME Base64, skipping the separators above; the first "=" ends the data.
QByteArray fromMime64(const QString& text) {
    // A first pass checks the whole text, including anything after "=". It throws EStringFormat on
    // any character that is neither Base64, "=" nor a skipped separator.
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (base64Value(c) < 0 && c != '=' && !isSkipped(c))
            throw EStringFormat("Input is not an valid MIME Base 64 Format.");
    }
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    quint32 bits = 0;
    int count = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == '=') break;
        const int v = base64Value(c);
        if (v < 0) continue;
        bits = (bits << 6) | quint32(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.append(char((bits >> count) & 0xFF));
        }
    }
    return out;
}

} // namespace

QString EncryptString(const QString& s) {
    if (s.isEmpty()) return QStringLiteral("");
    const QByteArray cipher = StringCipher().encrypt(toGbk(s));
    // Qt's standard Base64 with '=' padding, which fromMime64 reads back. The cipher text is as
    // long as the GBK bytes, so n bytes give 4 * ceil(n / 3) characters.
    return QString::fromLatin1(cipher.toBase64());
}

bool Encipherable(const QString& s) {
    return qv::fitsGbk(s);
}

QString DecryptString(const QString& s) {
    const QByteArray cipher = fromMime64(s);
    // Empty input, input made only of separators, or input starting with "=" gives empty text.
    if (cipher.isEmpty()) return QStringLiteral("");
    return fromGbk(StringCipher().decrypt(cipher));
}
