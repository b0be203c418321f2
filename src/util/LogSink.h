#pragma once

#include <QString>

namespace kivo {

// Receives the workbench's log texts ("[caption] : text"); the sink adds the time stamp.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void setLog(const QString &text) = 0;

    // A line in the shape every screen logs: "[" + caption + "] : " + text.
    void log(const QString &caption, const QString &text)
    {
        setLog(QLatin1Char('[') + caption + QStringLiteral("] : ") + text);
    }
};

// A sink that drops everything, for callers that have nowhere to log.
class NullLogSink final : public LogSink
{
public:
    void setLog(const QString &) override {}
};

} // namespace kivo
