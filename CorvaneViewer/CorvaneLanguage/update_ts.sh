#!/bin/sh
# Refreshes every translation source (lang_*.ts) from the texts both
# programs look up: the viewer, the media framework, the player and the
# common library (catalogues.py says how they are found). Translators fill
# the catalogues, lrelease compiles them at build time; the English
# catalogue must give every text its English words (the test suite's
# EnglishCatalogue check). Run from anywhere.
set -eu
exec python3 "$(cd "$(dirname "$0")" && pwd)/catalogues.py" update
