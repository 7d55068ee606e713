#include "app/AbruptExitHandler.h"

#include <cstdlib>
#include <utility>

namespace {

std::function<void()>& armedCleanUp()
{
    static std::function<void()> cleanUp;
    return cleanUp;
}

} // namespace

AbruptExitHandler::AbruptExitHandler(std::function<void()> cleanUp)
{
    armedCleanUp() = std::move(cleanUp);
    // Registered once per process, after the clean-up's holder was made, so exit() runs it while
    // the holder still exists; it does nothing while no handler is armed.
    static const bool registered = std::atexit(&AbruptExitHandler::runArmed) == 0;
    (void)registered;
}

AbruptExitHandler::~AbruptExitHandler() { disarm(); }

void AbruptExitHandler::disarm() { armedCleanUp() = nullptr; }

bool AbruptExitHandler::isArmed() const { return static_cast<bool>(armedCleanUp()); }

void AbruptExitHandler::runArmed()
{
    // Taken first: whatever the clean-up does, it runs once.
    const std::function<void()> cleanUp = std::exchange(armedCleanUp(), nullptr);
    if (cleanUp)
        cleanUp();
}
