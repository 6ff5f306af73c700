/*
 * A new Configuration takes its labels and limits from DefaultConfig.
 */
#include "data/Declaration.h"

#include "data/SequenceData.h"

namespace seq {

Configuration::Configuration()
{
    DefaultConfig(*this);
}

} // namespace seq
