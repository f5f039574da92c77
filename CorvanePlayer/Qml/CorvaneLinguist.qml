pragma Singleton
import QtQuick 2.15

// The player's interface texts in the current language. Each is a binding
// on the translation, so a language change retranslates them with the
// engine.
QtObject {
    readonly property string corvanePlayer: qsTranslate("CorvaneLinguist", "Corvane Player")
    readonly property string closeMessage2: qsTranslate("CorvaneLinguist", "Exit the program?")
    readonly property string exitProgram: qsTranslate("CorvaneLinguist", "Exit program")
    readonly property string mediaFileFolder: qsTranslate("CorvaneLinguist", "Media file folder")
    readonly property string mediaFiles: qsTranslate("CorvaneLinguist", "Media Files")
    readonly property string volume: qsTranslate("CorvaneLinguist", "Volume")
    readonly property string fullScreen: qsTranslate("CorvaneLinguist", "Full Screen")
    readonly property string clearScreen: qsTranslate("CorvaneLinguist", "Remove all video")
    readonly property string channelName: qsTranslate("CorvaneLinguist", "Channel Name")
    readonly property string videoStatus: qsTranslate("CorvaneLinguist", "Video Status")
    readonly property string setup: qsTranslate("CorvaneLinguist", "Setup")
    readonly property string close: qsTranslate("CorvaneLinguist", "Close")
    readonly property string language: qsTranslate("CorvaneLinguist", "Language")
    readonly property string english: qsTranslate("CorvaneLinguist", "English")
    readonly property string useHardwareDecoding: qsTranslate("CorvaneLinguist", "Use H/W acceleration")
    readonly property string version: qsTranslate("CorvaneLinguist", "Version")
    readonly property string opensourceLicense: qsTranslate("CorvaneLinguist", "Opensource license")
    readonly property string view: qsTranslate("CorvaneLinguist", "View")
    readonly property string search: qsTranslate("CorvaneLinguist", "Search")
    readonly property string open: qsTranslate("CorvaneLinguist", "Open")
    readonly property string openFolder: qsTranslate("CorvaneLinguist", "Open folder")
    readonly property string verifyDigitalSignature: qsTranslate("CorvaneLinguist", "Verify digital signature")
    readonly property string expandAll: qsTranslate("CorvaneLinguist", "Expand all")
    readonly property string collapseAll: qsTranslate("CorvaneLinguist", "Collapse all")
}
