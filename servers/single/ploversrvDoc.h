// The automation object of qlnej2A and its 88-method dispatch interface.
#pragma once

#include "platform/automation.h"

#include <memory>

// The same server is built over either engine: qlnej2A over the EJ one,
// qlnje2A (QUILLON_SERVER_JE) over the JE one, each with its own class.
#ifdef QUILLON_SERVER_JE
#define PLOVERSRV_PROGID "TrnSrvJE.DocumentA.qln2"
#define PLOVERSRV_CLSID "{E9DF83C2-2860-42E5-9916-9D41DC73BC9E}"
#else
#define PLOVERSRV_PROGID "TrnSrvEJ.DocumentA.qln2"
#define PLOVERSRV_CLSID "{E9DF83C0-2860-42E5-9916-9D41DC73BC9E}"
#endif
#define PLOVERSRV_IID "{E9DF83C1-2860-42E5-9916-9D41DC73BC9E}"

class CPloversrvDoc {
public:
    CPloversrvDoc();
    ~CPloversrvDoc();
    CPloversrvDoc(const CPloversrvDoc&) = delete;
    CPloversrvDoc& operator=(const CPloversrvDoc&) = delete;

    static std::shared_ptr<const platform::DispatchTable> dispatchTable();
    bool tranThreadStarted() const { return m_threadStarted; }

private:
    bool m_threadStarted = false;
};
