#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <utility>

namespace CorvaneTest {

// Sets (or, with nullptr, clears) one environment variable for the life of
// the object and puts the old value back afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value)
        : m_name(name)
        , m_hadValue(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ScopedEnv(const char* name, const QByteArray& value)
        : ScopedEnv(name, value.constData())
    {
    }
    ~ScopedEnv()
    {
        if (m_hadValue)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_hadValue;
    QByteArray m_value;
};

} // namespace CorvaneTest
