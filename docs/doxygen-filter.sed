# The headers' comments, as Doxygen reads them (make docs): the headers are
# written with plain // comments, each above what it describes, or after a
# member on its line. This turns the comment at the top of a file into the
# file's description, every other whole-line comment into the description of
# what follows it, and a comment after a member into that member's.
1,/^#pragma once/{
  1s@^//\( \|$\)@//! \\file\n//!\1@
  1!s@^//\( \|$\)@//!\1@
}
/^#pragma once/,${
  s@^\([ \t]*\)//\( \|$\)@\1///\2@
  s@\([;,]\)\([ \t]*\)// @\1\2///< @
}
# A section's heading (// ---- name) is plain text there, and a header's or a
# tag's name in angle brackets is text, not HTML.
/^#pragma once/,$s@^\([ \t]*///\) ---- @\1 @
/\/\/[/!]/s@<\([a-z_/]*\)>@\\<\1\\>@g
