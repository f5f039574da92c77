import QtQml 2.15
import Corvane.Define 1.0

// Reads every registered enumeration the way screens do. Each check names
// the QML expression, the value QML read and the value it must have.
// (RecordFilterType.videoloss cannot be read here: QML refuses enumerators
// that start with a lower-case letter; C++ uses it.)
QtObject {
    readonly property var checks: [
        ["ItemType.MainRoot", ItemType.MainRoot, 0],
        ["ItemType.Camera", ItemType.Camera, 4],
        ["ItemType.EventEmail", ItemType.EventEmail, 25],
        ["ItemStatus.Verifying", ItemStatus.Verifying, 7],
        ["Language.English_UK", Language.English_UK, 2],
        ["Language.Turkish", Language.Turkish, 23],
        ["LoginErrorCode.LdapConnectionFailed", LoginErrorCode.LdapConnectionFailed, 3],
        ["PasswordStrength.Z4ForbiddenWordContains", PasswordStrength.Z4ForbiddenWordContains, 10],
        ["RecordFilterType.None", RecordFilterType.None, 0],
        ["RecordFilterType.ObjectDetectionLicensePlate", RecordFilterType.ObjectDetectionLicensePlate, 134217728],
        ["RecordFilterType.All", RecordFilterType.All, -1],
        ["MaskType.Auto", MaskType.Auto, 2],
        ["MaskPaintType.Solid", MaskPaintType.Solid, 1],
        ["SearchType.TextSearch", SearchType.TextSearch, 4],
        ["ShortcutMenu.Masking", ShortcutMenu.Masking, 14],
        ["SmartSearchAreaEventType.Exit", SmartSearchAreaEventType.Exit, 2],
        ["SmartSearchAIType.Unknown", SmartSearchAIType.Unknown, 2],
        ["SmartSearchLineEventType.RightDirection", SmartSearchLineEventType.RightDirection, 2],
        ["SmartSearchAreaType.Outside", SmartSearchAreaType.Outside, 1],
        ["SmartSearchResultType.Motion", SmartSearchResultType.Motion, 0],
        ["SmartSearchResultType.Pass", SmartSearchResultType.Pass, 3],
        ["SmartSearchResultType.SmartSearchResultType.Pass", SmartSearchResultType.SmartSearchResultType.Pass, 3],
    ]
}
