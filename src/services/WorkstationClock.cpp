#include "services/WorkstationClock.h"

namespace WorkstationClock {
namespace {

std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> current;
    return current;
}

} // namespace

QDateTime now() { return source() ? source()() : QDateTime::currentDateTime(); }

void setSource(std::function<QDateTime()> newSource) { source() = std::move(newSource); }

} // namespace WorkstationClock
