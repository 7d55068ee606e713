#pragma once

#include <QDateTime>

class Scheduler;

/// Seconds from 1 January 2001 00:00:00 UTC to `time`: the time base of the view clocks, so a
/// disc or a pulse driven by it stands at the same phase whoever draws it.
double secondsSinceReferenceDate(const QDateTime& time);

/// `secondsSinceReferenceDate` of the scheduler's wall clock.
double referenceNow(const Scheduler& scheduler);
