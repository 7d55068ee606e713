#pragma once

#include <QProcess>
#include <QStringList>
#include <QtTest>

/// Runs xdotool on the current DISPLAY and fails the test when it hangs or fails.
inline void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    QVERIFY2(process.waitForFinished(10000), "xdotool hung");
    QCOMPARE(process.exitCode(), 0);
}
