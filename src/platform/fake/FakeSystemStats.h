/*
 * Answers each system query from a public field that a test fills in, returning an unset optional
 * unchanged.
 */
#pragma once

#include "platform/SystemStats.h"

/// The machine's counters as a test sets them; each field is answered as it stands.
class FakeSystemStats : public SystemStats {
public:
    std::optional<CpuTimes> cpu;
    std::optional<MemoryFigures> memoryFigures;
    std::optional<int> gpu;
    uint64_t received = 0;
    // Starts as an empty list rather than unset, so volumes read as present but empty until a test
    // changes the field.
    std::optional<QList<MountedVolume>> volumes = QList<MountedVolume>{};
    std::optional<QString> chip;
    int processors = 4;
    int volumeReads = 0;

    std::optional<CpuTimes> cpuTimes() override { return cpu; }
    std::optional<MemoryFigures> memory() override { return memoryFigures; }
    std::optional<int> gpuUtilization() override { return gpu; }
    uint64_t receivedBytes() override { return received; }
    std::optional<QList<MountedVolume>> mountedVolumes() override
    {
        // Counts the volume queries, so a test can see how often volumes were listed.
        ++volumeReads;
        return volumes;
    }
    std::optional<QString> chipName() override { return chip; }
    int activeProcessorCount() override { return processors; }
};
