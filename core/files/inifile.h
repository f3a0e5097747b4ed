// A settings file read and written with the rules of the Windows profile
// functions, so that a file edited by hand or written on Windows means the same
// here:
// - section and key names are compared ignoring letter case, after trimming;
// - a key's value is the text after the first "=", trimmed of surrounding
//   blanks; backslashes, commas, quotes and "=" inside it are plain text;
// - only the first section of a name counts, and in it the first key of a name;
// - lines starting with ";" are comments.
// Writing a key changes only its own line (or adds one line, or one section at
// the end); every other byte of the file stays as it was, line ends included.
// The file is decoded as UTF-8, or as GBK when it is not valid UTF-8, and
// written back in the encoding it was read in; a new file is UTF-8.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <vector>

namespace qv {

class IniFile {
public:
    enum class Encoding { Utf8, Gbk };

    // Reads the file when it exists; a missing file is an empty one.
    explicit IniFile(QString fileName);

    const QString& fileName() const { return fileName_; }
    // Whether the file existed at the last read.
    bool exists() const { return exists_; }
    Encoding encoding() const { return encoding_; }
    // Reads the file again. False when it exists but cannot be read; the
    // contents are then empty and errorString() says why.
    bool reload();
    QString errorString() const { return error_; }

    // The value, or defaultValue when the section or key is missing.
    QString readString(QStringView section, QStringView key, const QString& defaultValue = QString()) const;
    // The value read as GetPrivateProfileInt reads it: defaultValue for a
    // missing or empty value; otherwise, without a pair of enclosing quotes,
    // the leading digits after an optional sign and a "0x", "0o" or "0b"
    // prefix, 0 when there are none, wrapping at 32 bits.
    int readInteger(QStringView section, QStringView key, int defaultValue) const;

    // Sets one key in the file on disk: the file is read again, the change made
    // and the result written to a temporary file that then replaces it, so a
    // failure leaves the file as it was. The file written is readable and
    // writable by its owner only (it holds the database password). False when the file cannot be read or
    // written, when a name is empty or would not read back as the same name,
    // when a text has a line break, or when the file is GBK and a text has a
    // character that GBK cannot hold.
    bool writeString(QStringView section, QStringView key, const QString& value);
    bool writeInteger(QStringView section, QStringView key, int value);

private:
    struct Line {
        QByteArray raw; // the bytes without the line end
        QByteArray eol; // "\n", "\r\n" or "" for a last line without one
        QString text;   // raw decoded
    };

    void parse(const QByteArray& bytes);
    QString decode(const QByteArray& raw) const;
    QByteArray encode(const QString& text) const;
    // Index of the first section line named section, or -1.
    int findSection(QStringView section) const;
    // One past the last line of the section that starts at sectionLine.
    int sectionEnd(int sectionLine) const;
    // Index of the first line of key inside the section, or -1.
    int findKey(int sectionLine, QStringView key) const;
    QByteArray lineEnd() const;
    QByteArray serialize() const;

    QString fileName_;
    bool exists_ = false;
    bool bom_ = false;
    Encoding encoding_ = Encoding::Utf8;
    QString error_;
    std::vector<Line> lines_;
};

// The integer conversion of GetPrivateProfileInt for a value read as text.
int profileInteger(QStringView value, int defaultValue);

} // namespace qv
