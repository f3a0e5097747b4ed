// The fuzz loop where libFuzzer is not at hand: every seed file once, then
// mutations of them (bytes changed, inserted, deleted, blocks repeated or
// spliced from another seed) until -runs=N inputs have run. The arguments are
// libFuzzer's: options start with "-", everything else is a file or a folder
// of seeds. Deterministic, so a failure repeats.
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

void addSeeds(const QString& path, std::vector<QByteArray>& seeds) {
    const QFileInfo info(path);
    if (info.isFile()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) seeds.push_back(f.readAll());
        return;
    }
    QStringList files;
    for (QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    files.sort();
    for (const QString& f : files)
        addSeeds(f, seeds);
}

QByteArray mutate(QByteArray in, const std::vector<QByteArray>& seeds, std::mt19937& rng, qsizetype maxLen) {
    auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(rng() % quint64(n)); };
    // Pieces the readers give meaning to, a zero character among them.
    static const QList<QByteArray> tokens =
        QByteArray("( ) < > </ ' \" \\ % _ # & ; AND OR LIKE 1e999999 - 9223372036854775808 \xef\xbb\xbf "
                   "encoding=\"GBK\" <![CDATA[ ]]> <!-- -->")
            .split(' ') +
        QList<QByteArray>{QByteArray(1, '\0')};
    const int steps = 1 + int(rng() % 8);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 7) {
        case 0: // change a byte
            if (!in.isEmpty()) in[pick(in.size())] = char(rng());
            break;
        case 1: // insert a byte
            in.insert(pick(in.size() + 1), char(rng()));
            break;
        case 2: // delete a block
            if (!in.isEmpty()) {
                const qsizetype at = pick(in.size());
                in.remove(at, 1 + pick(std::min<qsizetype>(64, in.size() - at)));
            }
            break;
        case 3: // insert a piece the readers care about
            in.insert(pick(in.size() + 1), tokens[qsizetype(rng() % quint64(tokens.size()))]);
            break;
        case 4: // repeat a block many times (deep nesting, long texts)
            if (!in.isEmpty()) {
                const qsizetype at = pick(in.size());
                const QByteArray block = in.mid(at, 1 + pick(std::min<qsizetype>(16, in.size() - at)));
                in.insert(at, block.repeated(1 + int(rng() % 2000)));
            }
            break;
        case 5: // splice another seed in
            if (!seeds.empty()) {
                const QByteArray& other = seeds[rng() % seeds.size()];
                const qsizetype from = pick(other.size());
                in.insert(pick(in.size() + 1), other.mid(from, 1 + pick(other.size() - from)));
            }
            break;
        default: // cut
            in.truncate(pick(in.size() + 1));
            break;
        }
    }
    if (in.size() > maxLen) in.truncate(maxLen);
    return in;
}

void run(const QByteArray& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                           std::size_t(input.size()));
}

} // namespace

int main(int argc, char** argv) {
    long runs = 1000;
    qsizetype maxLen = 200000;
    std::vector<QByteArray> seeds;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("-runs="))
            runs = a.mid(6).toLong();
        else if (a.startsWith("-max_len="))
            maxLen = a.mid(9).toLongLong();
        else if (!a.startsWith('-'))
            addSeeds(QString::fromLocal8Bit(a), seeds);
    }
    if (seeds.empty()) seeds.push_back(QByteArray());
    long done = 0;
    for (const QByteArray& s : seeds) {
        run(s);
        ++done;
    }
    std::mt19937 rng(20261212);
    for (; done < runs; ++done) {
        const QByteArray& base = seeds[std::size_t(rng() % seeds.size())];
        run(mutate(base, seeds, rng, maxLen));
    }
    std::printf("Done %ld runs over %zu seeds\n", done, seeds.size());
    return 0;
}
