#pragma once

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"

// Releases the shared lookup dialogs a suite's windows made, so that the next suite's fixture
// starts without them, as the library does after it is unloaded.
class SharedLookups
{
public:
    SharedLookups() = default;
    ~SharedLookups()
    {
        F_PesquisaGlobal.release();
        F_PesquisaGlobal2.release();
        F_PesquisaGlobal5.release();
    }
    SharedLookups(const SharedLookups &) = delete;
    SharedLookups &operator=(const SharedLookups &) = delete;
};
