#!/bin/sh
# Refreshes the translation sources from the viewer's C++ and QML (context
# "CorvaneLinguist"); translators fill the catalogues, lrelease compiles them
# at build time. Run from anywhere.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
viewer=$(dirname "$here")
for code in ko en zh-cn hr cs da nl sv-fi fr de el hu it ja nb pl pt ro ru sr es zh-tw tr; do
    lupdate -silent -locations none -extensions cpp,h,qml "$viewer" -ts "$here/lang_$code.ts"
done
