// Command factories: one command object per call.
#include "cmdFactory.h"

#include <memory>

void CcmdFactory::Execute(UINT nID, void* pArg)
{
    std::unique_ptr<CcmdBase> command(CreateCommand());
    if (command)
        command->Execute(nID, pArg);
}

int CcmdFactory::Query(int nArg)
{
    std::unique_ptr<CcmdBase> command(CreateCommand());
    return command ? command->Query(nArg) : 0;
}

void CcmdFile::Execute(UINT, void*)
{
}
