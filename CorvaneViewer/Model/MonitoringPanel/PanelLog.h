#pragma once

// The panels' log lines: Qt debug messages, which the Qt message handler
// forwards to the log files. Their arguments are formatted only when debug
// lines are wanted: the alarm list logs per received event.

#include <QDebug>
#include <QLoggingCategory>

#define PANEL_QDEBUG                                                                                                   \
    if (!QLoggingCategory::defaultCategory()->isDebugEnabled()) {                                                      \
    } else                                                                                                             \
        qDebug()
