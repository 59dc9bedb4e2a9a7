#include "common/Sistema.h"

TSistema &Sistema()
{
    static TSistema sistema;
    return sistema;
}
