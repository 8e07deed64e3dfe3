#pragma once
// One coin package of the catalogue.

#include <string>

class PlimIAP {
public:
    std::string ProductName;
    std::string ProductID;  // as registered with the app store
    float PriceUSD = 0;     // list price, informational: the store charges its own
    double Coins = 0;       // credited when bought
};
