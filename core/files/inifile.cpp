#include "core/files/inifile.h"

#include "core/text/gbk.h"

#include <QFile>
#include <QSaveFile>

namespace qv {

namespace {

// The blanks that the profile functions trim around names and values (Ctrl+Z
// included: old editors end a file with it).
bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x1A;
}

QStringView trimBlanks(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

struct ParsedLine {
    enum Kind { Other, Section, Key } kind = Other;
    QStringView name;
    QStringView value;
};

ParsedLine parseLine(QStringView text) {
    ParsedLine p;
    const QStringView t = trimBlanks(text);
    if (t.isEmpty() || t.front() == u';') return p;
    if (t.front() == u'[') {
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0) {
            p.kind = ParsedLine::Section;
            p.name = trimBlanks(t.sliced(1, close - 1));
            return p;
        }
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0) return p;
    p.name = trimBlanks(t.first(eq));
    if (p.name.isEmpty()) return p;
    p.kind = ParsedLine::Key;
    p.value = trimBlanks(t.sliced(eq + 1));
    return p;
}

bool sameIniName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(QStringView s) {
    return s.contains(u'\n') || s.contains(u'\r');
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

} // namespace

int profileInteger(QStringView value, int defaultValue) {
    // A value enclosed in a pair of equal quotes loses them, and only the first
    // 29 characters count, as with the fixed buffer the original reads into.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    value = value.first(qMin<qsizetype>(value.size(), 29));
    if (value.isEmpty()) return defaultValue;

    qsizetype i = 0;
    while (i < value.size() && value[i].unicode() <= u' ')
        ++i;
    bool minus = false;
    if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) {
        minus = value[i] == u'-';
        ++i;
    }
    quint32 base = 10;
    if (value.size() - i >= 2 && value[i] == u'0') {
        const char16_t p = value[i + 1].unicode();
        base = p == u'x' ? 16 : p == u'o' ? 8 : p == u'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    quint32 total = 0;
    for (; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        quint32 digit = 99;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'Z')
            digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'z')
            digit = c - u'a' + 10;
        if (digit >= base) break;
        total = total * base + digit;
    }
    return static_cast<int>(minus ? 0u - total : total);
}

IniFile::IniFile(QString fileName) : fileName_(std::move(fileName)) {
    reload();
}

bool IniFile::reload() {
    lines_.clear();
    bom_ = false;
    encoding_ = Encoding::Utf8;
    error_.clear();
    QFile file(fileName_);
    exists_ = file.exists();
    if (!exists_) return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = file.errorString();
        return false;
    }
    parse(file.readAll());
    return true;
}

void IniFile::parse(const QByteArray& bytes) {
    bom_ = bytes.startsWith(kUtf8Bom);
    const QByteArray body = bom_ ? bytes.sliced(kUtf8Bom.size()) : bytes;
    encoding_ = (bom_ || isValidUtf8(body)) ? Encoding::Utf8 : Encoding::Gbk;
    qsizetype pos = 0;
    while (pos < body.size()) {
        Line line;
        const qsizetype nl = body.indexOf('\n', pos);
        if (nl < 0) {
            line.raw = body.sliced(pos);
            pos = body.size();
        } else {
            line.raw = body.sliced(pos, nl - pos);
            line.eol = "\n";
            if (line.raw.endsWith('\r')) {
                line.raw.chop(1);
                line.eol = "\r\n";
            }
            pos = nl + 1;
        }
        line.text = decode(line.raw);
        lines_.push_back(std::move(line));
    }
}

QString IniFile::decode(const QByteArray& raw) const {
    return encoding_ == Encoding::Gbk ? fromGbk(raw) : QString::fromUtf8(raw);
}

QByteArray IniFile::encode(const QString& text) const {
    return encoding_ == Encoding::Gbk ? toGbk(text) : text.toUtf8();
}

int IniFile::findSection(QStringView section) const {
    const QStringView name = trimBlanks(section);
    if (name.isEmpty()) return -1;
    for (int i = 0; i < int(lines_.size()); ++i) {
        const ParsedLine p = parseLine(lines_[i].text);
        if (p.kind == ParsedLine::Section && sameIniName(p.name, name)) return i;
    }
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const {
    int i = sectionLine + 1;
    while (i < int(lines_.size()) && parseLine(lines_[i].text).kind != ParsedLine::Section)
        ++i;
    return i;
}

int IniFile::findKey(int sectionLine, QStringView key) const {
    const QStringView name = trimBlanks(key);
    if (name.isEmpty()) return -1;
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const ParsedLine p = parseLine(lines_[i].text);
        if (p.kind == ParsedLine::Key && sameIniName(p.name, name)) return i;
    }
    return -1;
}

QString IniFile::readString(QStringView section, QStringView key, const QString& defaultValue) const {
    const int s = findSection(section);
    if (s < 0) return defaultValue;
    const int k = findKey(s, key);
    if (k < 0) return defaultValue;
    return parseLine(lines_[k].text).value.toString();
}

int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const {
    const int s = findSection(section);
    const int k = s < 0 ? -1 : findKey(s, key);
    if (k < 0) return defaultValue;
    return profileInteger(parseLine(lines_[k].text).value, defaultValue);
}

QByteArray IniFile::lineEnd() const {
    for (const Line& line : lines_)
        if (!line.eol.isEmpty()) return line.eol;
    return "\n";
}

QByteArray IniFile::serialize() const {
    QByteArray out = bom_ ? kUtf8Bom : QByteArray();
    for (const Line& line : lines_)
        out += line.raw + line.eol;
    return out;
}

bool IniFile::writeString(QStringView section, QStringView key, const QString& value) {
    const QString sec = trimBlanks(section).toString();
    const QString name = trimBlanks(key).toString();
    if (sec.isEmpty() || name.isEmpty()) return false;
    if (hasLineBreak(sec) || hasLineBreak(name) || hasLineBreak(value)) return false;
    if (name.contains(u'=') || name.startsWith(u'[') || name.startsWith(u';')) return false;
    if (!reload()) return false;
    if (encoding_ == Encoding::Gbk && !(fitsGbk(sec) && fitsGbk(name) && fitsGbk(value))) return false;

    const std::vector<Line> before = lines_;
    const QByteArray eol = lineEnd();
    // Inserts a new line at pos; a line without a line end in front of it (the
    // last line of a file without a final one) gets one and hands the missing
    // end on to the new line.
    auto insertLine = [&](int pos, const QString& text) {
        Line line{encode(text), eol, text};
        if (pos > 0 && lines_[pos - 1].eol.isEmpty()) {
            lines_[pos - 1].eol = eol;
            line.eol.clear();
        }
        lines_.insert(lines_.begin() + pos, std::move(line));
    };

    const int s = findSection(sec);
    if (s < 0) {
        insertLine(int(lines_.size()), u'[' + sec + u']');
        insertLine(int(lines_.size()), name + u'=' + value);
    } else if (const int k = findKey(s, name); k >= 0) {
        // Keep the line's own spelling of the name and its spacing around "=".
        Line& line = lines_[k];
        qsizetype p = line.raw.indexOf('=') + 1;
        while (p < line.raw.size() && (line.raw[p] == ' ' || line.raw[p] == '\t'))
            ++p;
        line.raw = line.raw.first(p) + encode(value);
        line.text = decode(line.raw);
    } else {
        // After the section's last key, so that comments and blank lines in
        // front of the next section stay with it.
        int last = s;
        const int end = sectionEnd(s);
        for (int i = s + 1; i < end; ++i)
            if (parseLine(lines_[i].text).kind == ParsedLine::Key) last = i;
        insertLine(last + 1, name + u'=' + value);
    }

    // QSaveFile::commit() does not notice a write that fails while the buffer is
    // flushed at close (a full disk, a size limit) and would put a cut-off file
    // in place, so the flush is checked first.
    const QByteArray bytes = serialize();
    QSaveFile file(fileName_);
    // The file holds the database password: its owner alone reads it, also
    // when it was shipped or made readable to others before.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        error_ = file.errorString();
        file.cancelWriting();
        lines_ = before;
        return false;
    }
    exists_ = true;
    return true;
}

bool IniFile::writeInteger(QStringView section, QStringView key, int value) {
    return writeString(section, key, QString::number(value));
}

} // namespace qv
