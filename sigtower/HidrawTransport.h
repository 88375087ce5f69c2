#pragma once

#include "TowerTransport.h"

namespace sigtower
{

// USB vendor and product of the towers.
constexpr unsigned short TowerVendorId = 0x04D8;
constexpr unsigned short TowerProductId = 0x0032;

// Real towers through hidapi on hidraw. hidapi does not tell report lengths, so they come from
// the report descriptor of the hidraw node.
class HidrawTransport final : public TowerTransport
{
public:
    HidrawTransport();
    ~HidrawTransport() override;
    std::vector<std::unique_ptr<TowerPort>> findTowers(int maximum) override;
    std::vector<std::string> leftOut() const override { return leftOut_; }
    void wait(int milliseconds) override;

private:
    std::vector<std::string> leftOut_;
};

} // namespace sigtower
