#!/usr/bin/env python3
"""The interface catalogues of both programs (the viewer and the stand-alone
player share the language module and its catalogues).

    catalogues.py update        refresh every lang_*.ts from the sources
    catalogues.py collect OUT   write the catalogue the sources ask for
    catalogues.py check         every text the sources look up has a finished
                                English translation in lang_en.ts

The texts are collected from every folder with texts a person sees: the
viewer, the media framework (timeline, tiles, export, masking), the player,
the common library and the core service (the rule mails it writes).
lupdate finds the standard lookups (qsTranslate, qsTr, tr,
QCoreApplication::translate, QT_TRANSLATE_NOOP); the screens' short-hands
for the "CorvaneLinguist" context are found here and handed to lupdate as
marked texts of that context:

  QML and JavaScript: tr("...") and x.tr("...") (each screen's
      `function tr(text) { return qsTranslate("CorvaneLinguist", text) }`),
      x.translate("...") (the view models' translate()), and the column
      titles of tables (`{ title: "...", width: ... }`, which CorvaneTable
      looks up);
  C++: Linguist("..."), Tr("..."), linguist("..."), translated("..."),
      Translated("...") and trText("..."), and translate(QStringLiteral("..."))
      (the view models' translate()); and the sentences the audit log's
      helpers look up (CPP_LOOKUP_HELPERS: which arguments are texts).

A text passed by value (an event type, an error text) is looked up with the
key it holds: its table marks each key with QT_TRANSLATE_NOOP so that it is
collected too.
"""

import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FOLDERS = ["CorvaneViewer", "CorvaneMediaFramework", "CorvanePlayer", "CorvaneCommonLibrary", "CoreService"]
EXTENSIONS = "cpp,h,qml,js"
CODES = ["ko", "en", "zh-cn", "hr", "cs", "da", "nl", "sv-fi", "fr", "de", "el", "hu", "it", "ja", "nb", "pl",
         "pt", "ro", "ru", "sr", "es", "zh-tw", "tr"]
CONTEXT = "CorvaneLinguist"

_STRING = r'"(?:[^"\\\n]|\\.)*"'
# Where a look-up's text argument begins, by language.
QML_SHORTHANDS = re.compile(r'(?<![\w$])(?:[A-Za-z_$][\w$]*\s*\.\s*)?(?:tr|translate)\('
                            r'|\bqsTranslate\(\s*"CorvaneLinguist"\s*,')
COLUMN_TITLE = re.compile(r'\{\s*title:\s*(%s)\s*,\s*width:' % _STRING)
CPP_SHORTHANDS = re.compile(r'(?<![\w.>:])(?:Linguist|Tr|linguist|translated|Translated|trText)\('
                            r'|\btranslate\(\s*"CorvaneLinguist"\s*,'
                            r'|(?<![\w.>:])translate\(\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1'
                            r'|QString::fromUtf8)\(')


# Helpers of the screens that look up some of their literal arguments: the
# helper's name and the positions (from 0) of those arguments.
CPP_LOOKUP_HELPERS = {
    "PeriodSentence": (1,),
    "SuccessSentence": (1, 2),
    "ChangeSentence": (2, 3, 4),
}
CPP_HELPER_CALL = re.compile(r'(?<![\w.>:])(%s)\(' % "|".join(CPP_LOOKUP_HELPERS))


def _arguments(code, start):
    """The texts of the arguments of the call whose first argument begins at
    `start`."""
    found = []
    i = start
    while True:
        argument = _argument(code, i)
        found.append(argument)
        i += len(argument)
        if i >= len(code) or code[i] != ",":
            return found
        i += 1


def _argument(code, start):
    """The text of the argument that begins at `start`, up to the comma or
    parenthesis that closes it."""
    depth = 0
    i = start
    while i < len(code):
        c = code[i]
        if c in "\"'`":
            j = i + 1
            while j < len(code) and code[j] != c and code[j] != "\n":
                j += 2 if code[j] == "\\" else 1
            i = j + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif c == "," and depth == 0:
            break
        i += 1
    return code[start:i]


def _texts_of(argument):
    """The literal texts an argument can give: the argument itself when it
    is a literal (adjacent literals joined, as C++ does), else each literal
    that is a branch of a choice (`failed ? "Failed" : "Success"`)."""
    argument = argument.strip()
    if re.fullmatch(r'(?:%s\s*)+' % _STRING, argument):
        return [" ".join(re.findall(_STRING, argument))]
    return [m.group(1) for m in re.finditer(r'[?:]\s*(%s)(?=\s*(?:[:)]|$))' % _STRING, argument)]


def _without_comments(code):
    """The code with its comments blanked; string literals stay."""
    out = []
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            end = code.find("\n", i)
            i = n if end < 0 else end
        elif code.startswith("/*", i):
            end = code.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
        elif c in "\"'`":
            j = i + 1
            while j < n and code[j] != c and code[j] != "\n":
                j += 2 if code[j] == "\\" else 1
            out.append(code[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def _sources():
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(ROOT, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.rsplit(".", 1)[-1] in EXTENSIONS.split(","):
                    yield os.path.join(base, name)


def shorthand_texts():
    """The literal texts the sources pass to the short-hands, as C++ string
    literals (the escapes as written), each with the first file using it."""
    found = {}
    for path in _sources():
        with open(path, encoding="utf-8") as f:
            code = _without_comments(f.read())
        pattern = QML_SHORTHANDS if path.endswith((".qml", ".js")) else CPP_SHORTHANDS
        for match in pattern.finditer(code):
            for literal in _texts_of(_argument(code, match.end())):
                found.setdefault(literal, os.path.relpath(path, ROOT))
        if pattern is CPP_SHORTHANDS:
            for match in CPP_HELPER_CALL.finditer(code):
                arguments = _arguments(code, match.end())
                for position in CPP_LOOKUP_HELPERS[match.group(1)]:
                    if position < len(arguments):
                        for literal in _texts_of(arguments[position]):
                            found.setdefault(literal, os.path.relpath(path, ROOT))
        if pattern is QML_SHORTHANDS:
            for match in COLUMN_TITLE.finditer(code):
                if match.group(1) != '""':
                    found.setdefault(match.group(1), os.path.relpath(path, ROOT))
    return found


def _lupdate(ts_files, extra_options=()):
    with tempfile.TemporaryDirectory() as scratch:
        marked = os.path.join(scratch, "shorthand_texts.cpp")
        with open(marked, "w", encoding="utf-8") as f:
            for literal in sorted(shorthand_texts()):
                f.write('QT_TRANSLATE_NOOP("%s", %s);\n' % (CONTEXT, literal))
        command = [os.environ.get("LUPDATE", "lupdate"), "-silent", "-locations", "none", "-extensions", EXTENSIONS, *extra_options]
        command += [os.path.join(ROOT, folder) for folder in FOLDERS] + [marked, "-ts", *ts_files]
        # lupdate's remarks on the C++ it reads are no concern of the catalogues.
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
        if result.returncode != 0:
            sys.stderr.write(result.stdout + result.stderr)
            raise SystemExit("lupdate failed")


def update():
    _lupdate([os.path.join(HERE, "lang_%s.ts" % code) for code in CODES], ["-no-obsolete"])


def collect(out):
    if os.path.exists(out):
        os.remove(out)
    _lupdate([out])


def messages(path):
    """(context, source) -> (translation, type) of a catalogue."""
    result = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            text = translation.text if translation is not None and translation.text else ""
            kind = translation.get("type", "") if translation is not None else "missing"
            result[(name, message.findtext("source") or "")] = (text, kind)
    return result


# A source that reads as a lookup key rather than as words: lowerCamel
# ("moveTo", "exportVideo") or dotted ("SystemEvent.HDDFull").
KEY_SHAPE = re.compile(r'^(?:[a-z]+(?:[A-Z][a-z0-9]+)+|[A-Za-z]\w*(?:\.[A-Za-z]\w*)+)$')


def check():
    with tempfile.TemporaryDirectory() as scratch:
        wanted_path = os.path.join(scratch, "wanted.ts")
        collect(wanted_path)
        wanted = messages(wanted_path)
    english = messages(os.path.join(HERE, "lang_en.ts"))
    faults = []
    for (context, source) in sorted(wanted):
        text, kind = english.get((context, source), ("", "missing"))
        if kind == "missing":
            faults.append("%s: \"%s\" is not in lang_en.ts" % (context, source))
        elif kind or not text:
            faults.append("%s: \"%s\" has no finished English translation" % (context, source))
        elif KEY_SHAPE.match(text):
            faults.append("%s: \"%s\" is translated into the key \"%s\"" % (context, source, text))
    for fault in faults:
        print(fault)
    print("%d texts looked up, %d without their English text" % (len(wanted), len(faults)))
    return 1 if faults else 0


def main(argv):
    if argv[1:] == ["update"]:
        update()
        return 0
    if len(argv) == 3 and argv[1] == "collect":
        collect(argv[2])
        return 0
    if argv[1:] == ["check"]:
        return check()
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
