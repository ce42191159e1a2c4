#!/bin/sh
# Rewrites the include lines of the installed headers from the source-root form
# "platform/x.h" to the installed form <vendaris/platform/x.h>. Run it from the
# source root after adding or merging a header; running it again changes
# nothing. The install test checks that no installed header is left out.
set -eu
cd "$(dirname "$0")/.."
for f in platform/*.h host/*.h export/*.h windows/*.h drawing/*.h input/*.h devices/*.h machines/headless/*.h machines/terminal/terminal.h; do
  [ -f "$f" ] || continue
  sed -i -E 's@^#include "((platform|host|export|machines|windows|drawing|input|devices)/[^"]+)"@#include <vendaris/\1>@' "$f"
done
