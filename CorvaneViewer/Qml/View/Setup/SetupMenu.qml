import QtQuick 2.15
import Corvane.Setup 1.0
import CorvaneStyle 1.0

// The setup menu: every page of the set-up window, in its order.
TreeModel {
    function tr(text) { return qsTranslate("CorvaneLinguist", text) }

    TreeElement {
        property string display: tr("Device"); property int status: CorvaneSetupTree.Main
        property string icon: ""
        TreeElement { property string display: tr("Device List"); property int status: CorvaneSetupTree.Sub }
        TreeElement { property string display: tr("Maintenance"); property int status: CorvaneSetupTree.Sub }
    }
    TreeElement {
        property string display: tr("User"); property int status: CorvaneSetupTree.Main
        property string icon: ""
        TreeElement { property string display: tr("User List"); property int status: CorvaneSetupTree.Sub }
        TreeElement { property string display: tr("User group"); property int status: CorvaneSetupTree.Sub }
        TreeElement { property string display: "LDAP"; property int status: CorvaneSetupTree.Sub }
    }
    TreeElement {
        property string display: tr("Event"); property int status: CorvaneSetupTree.Main
        property string icon: ""
        TreeElement { property string display: tr("EventRules"); property int status: CorvaneSetupTree.Sub }
        TreeElement { property string display: tr("Event schedule"); property int status: CorvaneSetupTree.Sub }
        TreeElement { property string display: tr("E-mail"); property int status: CorvaneSetupTree.Sub }
    }
    TreeElement {
        property string display: tr("Log"); property int status: CorvaneSetupTree.Main
        property string icon: ""
        TreeElement { property string display: tr("Event log"); property int status: CorvaneSetupTree.Sub }
        TreeElement { property string display: tr("System log"); property int status: CorvaneSetupTree.Sub }
        TreeElement { property string display: tr("Audit log"); property int status: CorvaneSetupTree.Sub }
    }
    TreeElement {
        property string display: tr("System"); property int status: CorvaneSetupTree.Main
        property string icon: ""
        TreeElement { property string display: tr("Local Settings"); property int status: CorvaneSetupTree.Sub }
        TreeElement { property string display: tr("Notifications"); property int status: CorvaneSetupTree.Sub }
        TreeElement { property string display: tr("Maintenance"); property int status: CorvaneSetupTree.Sub }
    }
}
