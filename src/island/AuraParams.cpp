/*
 * Turns what the island shows into how its aura is drawn: a mode chosen by precedence, the glow's
 * size, blur, opacity and scale, and its pulse over time.
 */
#include "island/AuraParams.h"

#include <cmath>

AuraMode auraMode(const AuraInputs& inputs)
{
    if (inputs.activity) {
        switch (inputs.activity->type()) {
        case LiveActivity::Case::launch:
            return AuraMode::music;
        case LiveActivity::Case::device:
        case LiveActivity::Case::charging:
            return AuraMode::build;
        case LiveActivity::Case::unlock:
            return AuraMode::message;
        case LiveActivity::Case::lock:
            break;
        }
    }
    // A reading equal to the threshold stays below thermal, and no reading never makes it thermal.
    if (inputs.cpuTemp && *inputs.cpuTemp > auraThermalThreshold)
        return AuraMode::thermal;
    if (inputs.playing)
        return AuraMode::music;
    return AuraMode::idle;
}

AuraParams auraParams(const AuraInputs& inputs)
{
    AuraParams params;
    params.mode = auraMode(inputs);
    const bool emphasised = inputs.state == IslandState::expanded || inputs.activity.has_value();
    const double w = inputs.islandSize.width(), h = inputs.islandSize.height();
    if (emphasised) {
        params.width = w + auraEmphasisGrowth;
        params.height = h + auraEmphasisGrowth;
        params.blur = 15;
        params.animate = params.mode != AuraMode::idle;
    } else {
        params.width = w + 40;
        params.height = h + 30;
        params.blur = 16;
        params.animate = false;
    }
    params.staticOpacity = params.mode == AuraMode::idle ? 0.14 : 0.3;
    // An emphasised idle glow does not animate, so it rests at 0.82 scale like an unemphasised
    // one.
    params.scale = params.animate ? 1.0 : 0.82;
    return params;
}

double auraPulseOpacity(double referenceSeconds, AuraMode mode)
{
    const double k = mode == AuraMode::thermal ? 5.5 : 3.0;
    // The sine, mapped to 0..1, scales the 0.3 range above 0.32: sine 0 gives 0.47, and one cycle
    // takes about 2.1 s, or 1.1 s when thermal.
    return (std::sin(referenceSeconds * k) * 0.5 + 0.5) * (auraPulseHighest - auraPulseLowest) + auraPulseLowest;
}
