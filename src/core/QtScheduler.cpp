#include "core/QtScheduler.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

double QtScheduler::now() const
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

QDateTime QtScheduler::wallNow() const { return QDateTime::currentDateTimeUtc(); }

namespace {
/// Delays longer than this may be served a little late (Qt allows 5 %), so the system can wake
/// for several timers at once; shorter ones, animation steps among them, stay exact.
constexpr double coarseAbove = 1.0;
} // namespace

void QtScheduler::schedule(double seconds, std::function<void()> fn)
{
    const double ms = std::min(std::ceil(seconds * 1000.0), static_cast<double>(INT_MAX));
    const Qt::TimerType type = seconds > coarseAbove ? Qt::CoarseTimer : Qt::PreciseTimer;
    QTimer::singleShot(static_cast<int>(ms), type, this, std::move(fn));
}
