// The script host: the script's arguments, its echo, sleep and quit, and an
// object factory whose objects are the automation objects of another process,
// reached over D-Bus by name, their properties read and written and their
// methods called, and released when the script ends.
#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform {
class AutomationProxy;
}

// Where a script failed, counted from 0 as the host counts.
struct ScriptError {
    int line = 0;
    int column = 0;
    int code = 0;
    QString source;
    QString description;
};

class CscriptHost : public QObject {
    Q_OBJECT
public:
    // args: the script path, then the switches and the script's own arguments.
    explicit CscriptHost(QStringList args);
    ~CscriptHost() override;
    // Runs the script to its end; its exit code.
    int run();
    const ScriptError& lastError() const { return m_error; }
    bool failed() const { return m_failed; }

    Q_INVOKABLE QJSValue createObject(const QString& progId);
    Q_INVOKABLE QJSValue invoke(int handle, const QString& name, const QJSValue& args);
    Q_INVOKABLE void echo(const QString& text);
    Q_INVOKABLE void sleep(int ms);
    Q_INVOKABLE void quit(int code);

private:
    struct Object;
    QJSValue wrap(std::unique_ptr<Object> object);
    void throwError(const QString& text);
    bool readMembers(Object& o);
    void releaseAll();
    void takeError(const QJSValue& error);

    QStringList m_args;
    QJSEngine m_engine;
    QJSValue m_wrapper;
    std::vector<std::unique_ptr<Object>> m_objects;
    bool m_quit = false;
    int m_exitCode = 0;
    bool m_failed = false;
    ScriptError m_error;
};
