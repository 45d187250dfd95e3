// MyShareServices: each answer is the matching MyShare call.
#include "host/MyShareServices.h"

#include "host/MyShare.h"

#include <memory>

std::string MyShareServices::getAppKey()
{
    return MyShare::getAPPKEY();
}

std::string MyShareServices::getDeviceId()
{
    // The quiet form: the callers log their own requests.
    return MyShare::getUDID();
}

int MyShareServices::getPayType()
{
    return MyShare::getGooglePay();
}

void MyShareServices::install()
{
    HostServices::install(std::make_shared<MyShareServices>());
}
