// The output drivers in order of preference.
#include "audio/output_null.h"
#include "audio/output_pulse.h"

namespace ondaudio {

std::vector<std::unique_ptr<OutputDriver>> makeOutputDrivers()
{
    std::vector<std::unique_ptr<OutputDriver>> drivers;
    drivers.push_back(std::make_unique<PulseOutput>());
    return drivers;
}

std::unique_ptr<OutputDriver> makeNullOutput(bool untimed)
{
    return std::make_unique<NullOutput>(untimed);
}

std::unique_ptr<OutputDriver> makeOutputDriver(const std::string &id)
{
    // An id is matched exactly, case included.
    if (id == "pulse")
        return std::make_unique<PulseOutput>();
    // Only the timed form can be had by id; the untimed one comes from makeNullOutput(true).
    if (id == "nosound")
        return std::make_unique<NullOutput>(false);
    // Any other id gives a null pointer, so the caller has to check the result.
    return nullptr;
}

} // namespace ondaudio
