// The text layer of the PDFs the report tests write, as pdftotext reads it.
#pragma once

#include "tests/support/pdftext.h"

namespace reporttest {

// The text layer of a PDF as pdftotext reads it, without blanks, which
// pdftotext drops or keeps between Chinese text and digits as its layout
// guess goes. The characters are those drawn: nothing is folded.
inline QString pdfText(const QString& path) {
    return qvtest::pdfToText(path).remove(QLatin1Char(' '));
}

} // namespace reporttest
