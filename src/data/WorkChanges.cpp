/*
 * Provides the do-nothing recorder behind the default constructor arguments: one static object
 * that callers share.
 */
#include "data/WorkChanges.h"

namespace seq {

namespace {

class NoWorkChanges final : public WorkChanges {
public:
    void aboutToChange(const QString &) override {}
    void changed() override {}
};

} // namespace

WorkChanges &noWorkChanges()
{
    static NoWorkChanges none;
    return none;
}

} // namespace seq
