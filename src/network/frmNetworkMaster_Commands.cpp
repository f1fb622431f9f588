#include "frmNetworkMaster.h"

// The command families of the interpreter: configuration and display (CFG, DIS), queries (GET,
// REQUEST), log and cart-group commands (LOG, CG, CGR, CART) and the older underscore set.
// Lines have been logged, gated and passed on before they get here. known tells whether a
// family took the line; a line no family knows goes on to the QVT links.
bool frmNetworkMaster::processCommand(const NetworkLine& line, std::int32_t sourceReference,
                                      bool failNotification, bool& known) {
    static const char* const kFamilies[] = {"CFG",
                                            "CONFIG",
                                            "DIS",
                                            "DISPLAY",
                                            "GET",
                                            "REQUEST",
                                            "LOG",
                                            "CARTGROUP",
                                            "CG",
                                            "CARTGROUPRANGE",
                                            "CGR",
                                            "CART",
                                            "AD_PLAY",
                                            "AD_RECUE",
                                            "AD_DUMP",
                                            "AD_PREVIOUS",
                                            "AD_CUE",
                                            "CART_GROUP",
                                            "CART_GROUP_CUE",
                                            "CART_GROUP_DUMP",
                                            "CART_GROUP_DUMPALL",
                                            "KILL",
                                            "DISPLAY_GROUP_RANGE",
                                            "SERVICE_NAME?",
                                            "GET_BREAK_LENGTH",
                                            "GET_CART_LENGTH",
                                            "GET_CARTGROUP_LENGTH",
                                            "GET_CARTGROUP_INFO"};
    known = false;
    for (const char* family : kFamilies)
        known = known || line.FirstIs(family);
    if (!known)
        return false;
    // Notifications that arrive from below are acknowledged.
    if ((line.FirstIs("LOG") || line.FirstIs("CG") || line.FirstIs("CARTGROUP")) &&
        (line.SecondIs("PLAYED") || line.SecondIs("DUMPED") || line.SecondIs("PLAYCOMPLETE") ||
         line.SecondIs("PLAYENDING") || line.SecondIs("EDITED")))
        return !failNotification;
    if (line.FirstIs("GET") && line.SecondIs("LOG") &&
        line.ParameterText.compare(QLatin1String("STATUS"), Qt::CaseInsensitive) == 0)
        return SendLogStatus(sourceReference);
    if (line.FirstIs("GET") && line.SecondIs("SYS") &&
        line.ParameterText.compare(QLatin1String("NM"), Qt::CaseInsensitive) == 0)
        return SendNetMasterConfig(sourceReference);
    return false;
}
