#pragma once

// A machine that loses its power: every registry and file call is passed on
// to Windows until call N; from then on every call fails and changes
// nothing, as calls that never ran. The test then puts the real calls back
// and starts the program again on what was left.

#include "tests/backup/passing_seams.h"

namespace vorlane::testing {

class PowerCut final : public PassingRegistry, public PassingFiles {
  public:
    explicit PowerCut(int at) : at_(at) {}

    // The power comes back: the real calls are in place again.
    void restore() {
        PassingRegistry::stop_standing_in();
        PassingFiles::stop_standing_in();
    }
    bool struck() const { return calls_ >= at_; }
    int calls() const { return calls_; }

    LSTATUS refuse_registry(Call) override { return off() ? ERROR_REGISTRY_IO_FAILED : 0; }
    // What a disk gone away answers.
    DWORD refuse_files(Call) override { return off() ? ERROR_NOT_READY : 0; }

  private:
    bool off() { return ++calls_ >= at_; }

    int at_;
    int calls_ = 0;
};

} // namespace vorlane::testing
