// The text layer of the PDF files the program writes. Qt's PDF writer names
// each glyph of an embedded font, in the font's ToUnicode map, by the lowest
// code point the font maps to that glyph. A CJK font draws a CJK radical and
// the ideograph it stands for with one glyph (Noto Sans CJK: U+2F00 ⼀ and
// U+4E00 一, U+2FA6 ⾦ and U+91D1 金), and the radicals come first in the code
// space, so the text layer of every Chinese text spells radicals: a search for
// "金额" finds nothing and copied text is not the text that was drawn.
// MendPdfTextLayer names such a glyph by the ideograph again.
#pragma once

#include <QByteArray>
#include <QString>

namespace qv {

// Rewrites the ToUnicode maps of a PDF as Qt writes it (one cross-reference
// table, maps as plain streams): a code that is a CJK radical (U+2E80–U+2FDF)
// becomes the one ideograph (not a radical, not a compatibility ideograph)
// that the PDF's font, found by its PostScript name, draws with the same
// glyph. True when something changed; a file of another make, or one whose
// fonts this machine does not have, is left as it is.
bool MendPdfTextLayer(QByteArray& pdf);

// The same on a file, rewritten whole (or left alone); false when it could
// not be read or written.
bool MendPdfTextLayerFile(const QString& path);

} // namespace qv
