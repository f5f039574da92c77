#pragma once

#include "HostEngine.h"

#include <QObject>

namespace Corvane::Viewer {

// Host of the masking (privacy-mask export) window, shared by all viewer
// windows.
class MaskingParentWindow : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* RootDocument = "qrc:/Qml/View/MaskingParent.qml";

    explicit MaskingParentWindow(QObject* parent = nullptr);
    QQmlApplicationEngine* engine() const { return m_host.engine(); }

signals:
    void maskingView_Open();
    void closeAll();

private:
    HostEngine m_host;
};

} // namespace Corvane::Viewer
