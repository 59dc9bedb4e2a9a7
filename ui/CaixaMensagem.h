#pragma once

// Shows the program's messages (common/Mensagens.h) as modal message boxes with the single
// button "&Ok" and the caption and icon of their kind.
namespace CaixaMensagem {

void instala();

} // namespace CaixaMensagem
