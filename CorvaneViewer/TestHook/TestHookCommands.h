#pragma once

#include <QJsonObject>

namespace Corvane::TestHook {

// The hook's commands. Each takes one request object and gives one reply
// object: {"ok": true, ...results} or {"ok": false, "error": "..."}.
//
//   {"cmd":"windows"}                               the windows: objectName, title, visible, geometry
//   {"cmd":"find", "name":"a/b"}                    className, visible, scene geometry of an object
//   {"cmd":"names", "name":"a"}                     object names of the shown objects below one (or a window)
//   {"cmd":"get", <target>, "property":"p"}         a property's value
//   {"cmd":"set", <target>, "property":"p", "value":v}
//   {"cmd":"invoke", <target>, "on":?, "method":"m", "args":[...]}   a method's result
//   {"cmd":"cell", <target>, "on":?, "row":?, "column":0, "role":"display"}   a model's rows, columns and cell
//   {"cmd":"watchCells", <target>, "on":?, "column":0, "role":"display"}  records every value a column's cells take
//   {"cmd":"watched", "watch":id, "since":n}      what a watch recorded: changes[[row, value], ...] (TestHookCellWatch)
//   {"cmd":"cells", <target>, "property":"model", "rows":200}  a table model's texts: rowCount, rows[[...]]
//   {"cmd":"texts", <target>, "contains":"..."}   the shown text items holding a text: class, name, text, textFormat
//   {"cmd":"click", "name":..., "x":?, "y":?, "button":"left|right", "double":false}
//   {"cmd":"drag", "name":..., "to":"other name" | "dx":, "dy":, "steps":10}
//   {"cmd":"type", "name":?, "text":"..."}        focuses the item, then key presses of the text
//   {"cmd":"key", "name":?, "key":"Return|Enter|Tab|Escape|Backspace|Delete"}
//   {"cmd":"grab", "window":?, "path":"/abs/file.png"}     the window's picture as PNG
//   {"cmd":"events", "since":n}                   core events that reached the screens (TestHookEvents)
//   {"cmd":"fileDialog", "choose":?, "cancel":?}  the shown file or folder dialog (TestHookFileDialog)
//
// <target>: "name" (an object found by object name, see TestHookItemFinder),
// "context" (a context property of the window's QML document, a view model),
// or neither (the window itself). Optional "window" and "index" narrow the
// search; "on": "a.b" goes on from the target through object-valued
// properties (a page's view model). Positions are in the item's own coordinates; the default is its
// centre.
class TestHookCommands
{
public:
    static QJsonObject run(const QJsonObject& command);
};

} // namespace Corvane::TestHook
