// The standard four-character Soundex code of a name (the letter it starts with and three
// digits for the consonants that follow), as SOUNDEX() of the dialect gives it; the guest
// file's duplicate search compares last names by it.
#pragma once

#include <QString>

namespace xbase {

// Letters outside A-Z (after folding accents and case) are passed over; a text without any
// letter gives "0000", so that every name-less guest shares one code.
QString soundex(const QString& text);

}  // namespace xbase
