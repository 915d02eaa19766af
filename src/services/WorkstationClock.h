#pragma once

#include <QDateTime>

#include <functional>

// The workstation's local date and time, replaceable so that tests can put any distance
// between it and the server's clock.
namespace WorkstationClock {

QDateTime now();
// An empty source restores the real clock.
void setSource(std::function<QDateTime()> source);

} // namespace WorkstationClock
