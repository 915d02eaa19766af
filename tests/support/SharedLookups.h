#pragma once

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"

// The shared lookup dialogs, created once as the library's start-up creates them, for a
// suite whose windows open them; released, and their globals cleared, when it goes.
class SharedLookups
{
public:
    SharedLookups()
    {
        F_PesquisaGlobal = new TF_PesquisaGlobal();
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2();
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5();
    }
    ~SharedLookups()
    {
        release(F_PesquisaGlobal);
        release(F_PesquisaGlobal2);
        release(F_PesquisaGlobal5);
    }
    SharedLookups(const SharedLookups &) = delete;
    SharedLookups &operator=(const SharedLookups &) = delete;

private:
    template <typename Dialog>
    static void release(Dialog *&global)
    {
        delete global;
        global = nullptr;
    }
};
