// SPDX-FileCopyrightText: 2026 The Tessaroute 2 developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A start hands its file to the window already running in the same desktop session
// only: another display, another runtime folder or another platform has a channel of
// its own. The start that hands over says so on the terminal.
#include "app/SingleInstance.h"
#include "settings/Settings.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <optional>

using tsr2::app::SingleInstance;

namespace {

// Sets environment variables for the life of the object (nullopt: unset), then puts
// the old values back.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<QByteArray, std::optional<QByteArray>>& values)
    {
        for (const auto& [name, value] : values) {
            old_[name] = qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt;
            if (value) qputenv(name.constData(), *value);
            else qunsetenv(name.constData());
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : old_) {
            if (value) qputenv(name.constData(), *value);
            else qunsetenv(name.constData());
        }
    }

private:
    std::map<QByteArray, std::optional<QByteArray>> old_;
};

using Environment = std::map<QByteArray, std::optional<QByteArray>>;

QString KeyIn(const Environment& env)
{
    ScopedEnvironment scoped(env);
    return SingleInstance::DefaultKey();
}

}  // namespace

Q_DECLARE_METATYPE(Environment)

class SingleInstanceTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString runtimeA_, runtimeB_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        runtimeA_ = dir_.filePath(QStringLiteral("runA"));
        runtimeB_ = dir_.filePath(QStringLiteral("runB"));
        for (const QString& runtime : {runtimeA_, runtimeB_}) {  // as a login makes it: the user's own
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        tsr2::SetSettingsFile(dir_.filePath(QStringLiteral("TSR.ini")).toStdString());
        tsr2::WriteString("AppDataPath", (dir_.path() + QStringLiteral("/data/")).toStdString());  // not a first run
    }

    // Which starts share a channel.
    void channelIsPerUserAndSession_data()
    {
        QTest::addColumn<Environment>("first");
        QTest::addColumn<Environment>("second");
        QTest::addColumn<bool>("shared");
        const QByteArray a = runtimeA_.toUtf8(), b = runtimeB_.toUtf8();
        auto x11 = [](const char* display, const QByteArray& runtime) {
            return Environment{{"TSR2_INSTANCE_KEY", std::nullopt}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", std::nullopt},
                               {"DISPLAY", QByteArray(display)}, {"XDG_RUNTIME_DIR", runtime}};
        };
        QTest::newRow("same display") << x11(":0", a) << x11(":0", a) << true;
        QTest::newRow("another screen of the same display") << x11(":0", a) << x11(":0.1", a) << true;
        QTest::newRow("another display") << x11(":0", a) << x11(":1", a) << false;
        QTest::newRow("another runtime folder") << x11(":0", a) << x11(":0", b) << false;
        Environment offscreen = x11(":0", a);
        offscreen["QT_QPA_PLATFORM"] = "offscreen";
        QTest::newRow("offscreen beside a display") << x11(":0", a) << offscreen << false;
        Environment wayland1 = x11(":0", a), wayland2 = x11(":0", a);
        wayland1["QT_QPA_PLATFORM"] = wayland2["QT_QPA_PLATFORM"] = std::nullopt;
        wayland1["WAYLAND_DISPLAY"] = "wayland-0";
        wayland2["WAYLAND_DISPLAY"] = "wayland-1";
        QTest::newRow("another Wayland display") << wayland1 << wayland2 << false;
        Environment keyed1 = x11(":0", a), keyed2 = x11(":1", b);
        keyed1["TSR2_INSTANCE_KEY"] = keyed2["TSR2_INSTANCE_KEY"] = "desktop-session-42";
        QTest::newRow("a key of its own wins") << keyed1 << keyed2 << true;
    }
    void channelIsPerUserAndSession()
    {
        QFETCH(Environment, first);
        QFETCH(Environment, second);
        QFETCH(bool, shared);
        const QString one = KeyIn(first), two = KeyIn(second);
        QCOMPARE(one == two, shared);
        // A channel in the runtime folder belongs to that folder.
        if (!first.at("TSR2_INSTANCE_KEY") && first.at("XDG_RUNTIME_DIR"))
            QVERIFY2(one.startsWith(QString::fromUtf8(*first.at("XDG_RUNTIME_DIR")) + QLatin1Char('/')), qPrintable(one));
        SingleInstance running(one);
        QVERIFY(running.Listen());
        SingleInstance next(two);
        QCOMPARE(next.Listen(), !shared);
    }

    // The program started with a file in another session opens its own window; in the
    // same session it hands the file over and says to which window.
    void startInAnotherSessionKeepsItsFile()
    {
        const Environment session{{"TSR2_INSTANCE_KEY", std::nullopt}, {"QT_QPA_PLATFORM", "offscreen"},
                                  {"XDG_RUNTIME_DIR", runtimeA_.toUtf8()}};
        SingleInstance running(KeyIn(session));
        QVERIFY(running.Listen());
        QSignalSpy files(&running, &SingleInstance::fileReceived);

        auto start = [&](const QString& runtime, const QStringList& extra) {
            auto* p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("TSR2_INSTANCE_KEY"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            p->setProcessEnvironment(env);
            p->setWorkingDirectory(dir_.path());
            p->start(QStringLiteral(TSR2_BINARY), QStringList{QStringLiteral("--config"), dir_.filePath(QStringLiteral("TSR.ini"))} + extra);
            return p;
        };
        // Another session: its own window (shown, timed and closed by --startup-time).
        QProcess* other = start(runtimeB_, {QStringLiteral("--startup-time"), QStringLiteral("Other.tr2")});
        QTRY_COMPARE_WITH_TIMEOUT(other->state(), QProcess::NotRunning, 120000);
        const QString otherErr = QString::fromLocal8Bit(other->readAllStandardError());
        QVERIFY2(other->readAllStandardOutput().startsWith("startup:"), qPrintable(otherErr));
        QVERIFY2(!otherErr.contains(QStringLiteral("handed")) && !otherErr.contains(QStringLiteral("already running")), qPrintable(otherErr));
        QCOMPARE(files.count(), 0);

        // The same session: handed over, and the terminal is told where it went.
        QProcess* same = start(runtimeA_, {QStringLiteral("Given.tr2")});
        QTRY_COMPARE_WITH_TIMEOUT(files.count(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(same->state(), QProcess::NotRunning, 30000);
        QCOMPARE(same->exitCode(), 0);
        QCOMPARE(files.at(0).at(0).toString(), dir_.filePath(QStringLiteral("Given.tr2")));
        const QString said = QString::fromLocal8Bit(same->readAllStandardError());
        const QString expected = QStringLiteral("tsr2: handed \"%1\" to the Tessaroute 2 window already running (process %2 on the offscreen platform)\n")
                                     .arg(dir_.filePath(QStringLiteral("Given.tr2")))
                                     .arg(QCoreApplication::applicationPid());
        QCOMPARE(said, expected);

        // Without a file the window only comes forward, and the terminal says that too.
        QProcess* bare = start(runtimeA_, {});
        QTRY_COMPARE_WITH_TIMEOUT(bare->state(), QProcess::NotRunning, 30000);
        QCOMPARE(bare->exitCode(), 0);
        QVERIFY2(QString::fromLocal8Bit(bare->readAllStandardError()).startsWith(QStringLiteral("tsr2: brought the Tessaroute 2 window already running forward (process ")),
                 "no word of the hand-over");
        QCOMPARE(files.count(), 1);
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
