#include "data/Declaration.h"

namespace seq {

Declaration::Declaration()
{
    for (int c = 0; c < kSequences; ++c) {
        ChannelLabel[c] = QStringLiteral("Ch%1").arg(c);
        ConstraintMax[c] = 127;
        ConstraintMin[c] = -127;
    }
}

} // namespace seq
