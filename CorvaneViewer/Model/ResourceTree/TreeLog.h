#pragma once

// The trees' log lines: Qt debug messages (the Qt message handler forwards
// them to the log files), formatted with fmt so that the texts keep their
// "{}" slots. QString arguments are written as UTF-8.

#include <fmt/format.h>

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

#include <string>
#include <utility>

template <>
struct fmt::formatter<QString> : fmt::formatter<std::string>
{
    template <class Context>
    auto format(const QString& text, Context& context) const
    {
        return fmt::formatter<std::string>::format(text.toStdString(), context);
    }
};

// Formats only when debug lines are wanted: the builders and handlers run
// per node and per event.
template <class... Args>
void treeDebug(fmt::format_string<Args...> format, Args&&... args)
{
    if (!QLoggingCategory::defaultCategory()->isDebugEnabled())
        return;
    qDebug().noquote() << QString::fromStdString(fmt::format(format, std::forward<Args>(args)...));
}

// qDebug() whose arguments are formatted only when debug lines are wanted,
// for the per-node and per-event lines of the trees.
#define TREE_QDEBUG                                                                                                    \
    if (!QLoggingCategory::defaultCategory()->isDebugEnabled()) {                                                      \
    } else                                                                                                             \
        qDebug()
