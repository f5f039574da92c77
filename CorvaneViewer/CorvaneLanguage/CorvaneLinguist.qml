pragma Singleton
import QtQuick 2.15

// The shell's interface texts in the current language. Each is a binding on
// the translation, so a language change retranslates them with the engine.
QtObject {
    readonly property string corvaneViewer: qsTranslate("CorvaneLinguist", "Corvane Viewer")
    readonly property string alreadyRunning: qsTranslate("CorvaneLinguist", "Corvane Viewer is already running.")
    readonly property string shutDownAndRunAgain: qsTranslate("CorvaneLinguist", "Do you want to shut down and run again?")
    readonly property string ok: qsTranslate("CorvaneLinguist", "OK")
    readonly property string close: qsTranslate("CorvaneLinguist", "Close")
    readonly property string closeWindow: qsTranslate("CorvaneLinguist", "Close window")
    readonly property string exitProgram: qsTranslate("CorvaneLinguist", "Exit program")
    readonly property string closeCurrentWindowQuestion: qsTranslate("CorvaneLinguist", "Close the current window?")
    readonly property string exitProgramQuestion: qsTranslate("CorvaneLinguist", "Exit the program?")
    readonly property string cancel: qsTranslate("CorvaneLinguist", "Cancel")
}
