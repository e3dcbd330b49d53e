// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ExtendedExp.h"

#include <cstdint>
#include <cstring>

#if defined(__FAST_MATH__)
#error "ExtendedExp.cpp relies on IEEE rounding (the 1.5 * 2^52 shifter, exact splits); build it without -ffast-math"
#endif

namespace sc {

namespace {

// e^x = 2^k * 2^(j/256) * e^r with x = (256k + j) ln2/256 + r, |r| <= ln2/512.
// The reduction and the polynomial for e^r - 1 - r run in double, where each
// term is small enough that double precision leaves about 2^-71 of the result;
// only the last three operations, which carry the 64-bit significand, are
// extended. Results are within 0.51 ulp of e^x.

// 2^(j/256) as the nearest long double (hi) and the rest as a double (lo), so
// hi + lo holds about 117 bits; hiDouble is hi rounded to a double.
struct TExp2Entry {
    constexpr TExp2Entry(long double hiValue, double loValue)
        : hi(hiValue), lo(loValue), hiDouble(static_cast<double>(hiValue))
    {
    }
    long double hi;
    double lo;
    double hiDouble;
};

constexpr int TableBits = 8;
constexpr int TableSize = 1 << TableBits;

// Generated once at 113-bit precision and rounded; entry j is 2^(j/256).
constexpr TExp2Entry Exp2Table[TableSize] = {{0x8p-3L, 0x0p+0},
                                             {0x8.058d7d2d5e5f6b1p-3L, -0x1.aca9d827dc46p-65},
                                             {0x8.0b1ed4fd999ab6cp-3L, 0x1.299ab8cdb738p-66},
                                             {0x8.10b40a1d81406d4p-3L, 0x1.9de0756294dp-68},
                                             {0x8.164d1f3bc030773p-3L, 0x1.ef95949ef454p-65},
                                             {0x8.1bea1708dde6056p-3L, -0x1.7ee11521ee5cp-65},
                                             {0x8.218af4373fc25ecp-3L, -0x1.8e0cbbe4b704p-65},
                                             {0x8.272fb97b2a5894cp-3L, 0x1.bc9d5068464p-66},
                                             {0x8.2cd8698ac2ba1d7p-3L, 0x1.f1523ada329p-66},
                                             {0x8.3285071e0fc4547p-3L, -0x1.bdabcce1cb58p-65},
                                             {0x8.383594eefb6ee37p-3L, -0x1.dfe2b13c26cp-67},
                                             {0x8.3dea15b9541b132p-3L, 0x1.9a2a22c37ff4p-66},
                                             {0x8.43a28c3acde4046p-3L, 0x1.af92eca13fdp-67},
                                             {0x8.495efb3303efd3p-3L, -0x1.8e0028ff43dp-68},
                                             {0x8.4f1f656379c1a29p-3L, 0x1.e060c584d6bp-68},
                                             {0x8.54e3cd8f9c8c95dp-3L, 0x1.6c873d1d379p-67},
                                             {0x8.5aac367cc487b15p-3L, -0x1.d1b5239ef558p-66},
                                             {0x8.6078a2f23642a9fp-3L, 0x1.8906d21cef08p-66},
                                             {0x8.664915b923fba04p-3L, -0x1.23e91db08e84p-66},
                                             {0x8.6c1d919caef5c88p-3L, -0x1.4de43f316a18p-66},
                                             {0x8.71f61969e8d101p-3L, 0x1.d0b93e2bda94p-66},
                                             {0x8.77d2afefd4e256cp-3L, 0x1.2321d5fef246p-65},
                                             {0x8.7db357ff698d792p-3L, -0x1.bedc44ebd7b4p-65},
                                             {0x8.8398146b919f1d4p-3L, 0x1.bac5a4bf755p-65},
                                             {0x8.8980e8092da8527p-3L, 0x1.77e35db2631ap-65},
                                             {0x8.8f6dd5af155ac6bp-3L, 0x1.d5847e024702p-65},
                                             {0x8.955ee03618e5fddp-3L, -0x1.a8a59b652e3ap-65},
                                             {0x8.9b540a7902557a4p-3L, -0x1.08fba48dcef8p-65},
                                             {0x8.a14d575496efd9ap-3L, 0x1.01943b2586dp-68},
                                             {0x8.a74ac9a79896e47p-3L, -0x1.e839bf44ab6p-67},
                                             {0x8.ad4c6452c728924p-3L, 0x1.aae7baac278p-69},
                                             {0x8.b3522a38e1e1032p-3L, -0x1.b88fa2bcb9bp-67},
                                             {0x8.b95c1e3ea8bd6e7p-3L, -0x1.06e75e29d6cp-69},
                                             {0x8.bf6a434adde0085p-3L, -0x1.c01d53a59bep-68},
                                             {0x8.c57c9c4646f4ddep-3L, -0x1.1e8cb87b5f4p-69},
                                             {0x8.cb932c1bae97a95p-3L, 0x1.6ec2f8bf0416p-65},
                                             {0x8.d1adf5b7e5ba9e6p-3L, -0x1.2ce12da5c6fap-65},
                                             {0x8.d7ccfc09c50e2f8p-3L, -0x1.e96d25b6005p-68},
                                             {0x8.ddf042022e69cd6p-3L, -0x1.c31a977b0394p-65},
                                             {0x8.e417ca940e35a01p-3L, 0x1.778010f8c8e8p-66},
                                             {0x8.ea4398b45cd53cp-3L, 0x1.6e00a2643c2p-66},
                                             {0x8.f073af5a201352p-3L, 0x1.13fbb9a490ep-65},
                                             {0x8.f6a8117e6c8e5c4p-3L, 0x1.9ff61121d1ep-68},
                                             {0x8.fce0c21c6726481p-3L, 0x1.6dafb42851e8p-65},
                                             {0x9.031dc431466b1dcp-3L, 0x1.dd6052a1253ap-65},
                                             {0x9.095f1abc540ca6bp-3L, 0x1.2d2cfcaac8e8p-66},
                                             {0x9.0fa4c8beee4b12bp-3L, -0x1.a05adad68496p-65},
                                             {0x9.15eed13c89689d3p-3L, 0x1.3ed55df5a7b2p-65},
                                             {0x9.1c3d373ab11c336p-3L, 0x1.fadb1c15cb6p-68},
                                             {0x9.228ffdc10a051adp-3L, -0x1.9b771ab34e8p-70},
                                             {0x9.28e727d9531f9acp-3L, 0x1.55bef4f4a408p-67},
                                             {0x9.2f42b88f673aa7cp-3L, 0x1.a24ac31b2c58p-66},
                                             {0x9.35a2b2f13e6e92cp-3L, -0x1.66335f8b136cp-66},
                                             {0x9.3c071a0eef94bc1p-3L, -0x1.83fa0618947p-66},
                                             {0x9.426ff0fab1c04b6p-3L, 0x1.e2b9e079412cp-65},
                                             {0x9.48dd3ac8ddb7ed3p-3L, 0x1.c6ebdff1a18p-66},
                                             {0x9.4f4efa8fef70961p-3L, 0x1.7457d6892a9p-66},
                                             {0x9.55c5336887894d5p-3L, 0x1.79cdd2deb188p-67},
                                             {0x9.5c3fe86d6cc7fefp-3L, -0x1.5b9ac703548p-68},
                                             {0x9.62bf1cbb8d9756p-3L, -0x1.45a6eb512478p-66},
                                             {0x9.6942d3720185ap-3L, 0x1.23aa6da0ea7p-65},
                                             {0x9.6fcb0fb20ac4ba3p-3L, -0x1.3004431e67ccp-66},
                                             {0x9.7657d49f17ab08ep-3L, 0x1.41e8baa47068p-65},
                                             {0x9.7ce9255ec4357abp-3L, 0x1.d5566a12b6ap-68},
                                             {0x9.837f0518db8a96fp-3L, 0x1.1ab48c60b90cp-65},
                                             {0x9.8a1976f7597e996p-3L, -0x1.97030300cbd8p-65},
                                             {0x9.90b87e266c189aap-3L, -0x1.8c38f3fdc1e4p-66},
                                             {0x9.975c1dd47518c77p-3L, 0x1.0be1a58673cap-65},
                                             {0x9.9e0459320b7fa65p-3L, -0x1.bcf7934cb4ap-67},
                                             {0x9.a4b13371fd166cap-3L, 0x1.629b3ddf96fap-65},
                                             {0x9.ab62afc94ff864ap-3L, 0x1.88d1d8dcebdp-66},
                                             {0x9.b218d16f441d63dp-3L, -0x1.44a06cb85d8p-67},
                                             {0x9.b8d39b9d54e5539p-3L, -0x1.755fa17570cep-65},
                                             {0x9.bf93118f3aa4cc1p-3L, 0x1.1ab098a6e206p-65},
                                             {0x9.c6573682ec32c2dp-3L, 0x1.3961b37da19p-65},
                                             {0x9.cd200db8a0774cbp-3L, -0x1.a5fc8e293444p-66},
                                             {0x9.d3ed9a72cffb751p-3L, -0x1.0db5987d78b4p-66},
                                             {0x9.dabfdff6367a2aap-3L, -0x1.cc8ec80073c6p-65},
                                             {0x9.e196e189d47242p-3L, 0x1.f228b58f37p-72},
                                             {0x9.e872a276f0b98ffp-3L, 0x1.1a1185098e2p-65},
                                             {0x9.ef5326091a111aep-3L, -0x1.7dbb83d85118p-65},
                                             {0x9.f6386f8e28ba651p-3L, -0x1.98dee326f286p-65},
                                             {0x9.fd228256400dd06p-3L, -0x1.1fcab7cf9ap-69},
                                             {0xa.041161b3d0121bep-3L, -0x1.03a48597dbdcp-66},
                                             {0xa.0b0510fb9714fc2p-3L, 0x1.92dc79edb1p-67},
                                             {0xa.11fd9384a344cf7p-3L, 0x1.d23f4ceb22b8p-66},
                                             {0xa.18faeca8544b6e4p-3L, -0x1.f778d7de6626p-65},
                                             {0xa.1ffd1fc25cea188p-3L, 0x1.7d2e0980053p-68},
                                             {0xa.27043030c496819p-3L, -0x1.9217ec41fccp-65},
                                             {0xa.2e102153e918f9ep-3L, 0x1.be67d04e071ep-65},
                                             {0xa.3520f68e802bb93p-3L, -0x1.da174dbac4dp-65},
                                             {0xa.3c36b345991b47cp-3L, -0x1.e1da88ae6638p-67},
                                             {0xa.43515ae09e6809ep-3L, 0x1.a3b69062f04p-68},
                                             {0xa.4a70f0c95768ec5p-3L, -0x1.44af24cf4fcp-66},
                                             {0xa.5195786be9ef339p-3L, 0x1.b179e8df2b0cp-65},
                                             {0xa.58bef536dbeb6eep-3L, -0x1.6e1fca25fbf4p-65},
                                             {0xa.5fed6a9b15138eap-3L, 0x1.cbd7f6217108p-67},
                                             {0xa.6720dc0be08a20cp-3L, -0x1.d696f542a338p-66},
                                             {0xa.6e594cfeee86b1ep-3L, -0x1.9221cac3e676p-65},
                                             {0xa.7596c0ec55ff55bp-3L, 0x1.4168d142d6e2p-65},
                                             {0xa.7cd93b4e965356ap-3L, -0x1.84e92cabf182p-65},
                                             {0xa.8420bfa298f70d1p-3L, 0x1.26d26dd197bp-66},
                                             {0xa.8b6d5167b320e09p-3L, -0x1.a15a6f64fbbep-65},
                                             {0xa.92bef41fa77771bp-3L, 0x1.9caf040423bp-66},
                                             {0xa.9a15ab4ea7c0ef8p-3L, 0x1.507893b0d4c8p-65},
                                             {0xa.a1717a7b5693979p-3L, 0x1.368c96afbefp-66},
                                             {0xa.a8d2652ec907629p-3L, 0x1.d8c40486994cp-65},
                                             {0xa.b0386ef48868de1p-3L, -0x1.b70b4775f7cep-65},
                                             {0xa.b7a39b5a93ed337p-3L, 0x1.96008ec9d678p-65},
                                             {0xa.bf13edf162675e9p-3L, -0x1.8c8a57b9c474p-66},
                                             {0xa.c6896a4be3fe929p-3L, 0x1.7856e68779e6p-65},
                                             {0xa.ce0413ff83e5d04p-3L, -0x1.677233f30764p-65},
                                             {0xa.d583eea42a14ac6p-3L, 0x1.2602a323d668p-65},
                                             {0xa.dd08fdd43d01491p-3L, 0x1.7acf7307994p-68},
                                             {0xa.e493452ca35b80ep-3L, 0x1.2c6e05a61a88p-66},
                                             {0xa.ec22c84cc5c9465p-3L, 0x1.58574ba9bd4cp-66},
                                             {0xa.f3b78ad690a4375p-3L, -0x1.06cf7f19a268p-66},
                                             {0xa.fb51906e75b8661p-3L, 0x1.48870c8c1b9p-65},
                                             {0xb.02f0dcbb6e04584p-3L, -0x1.214dab6f238ap-65},
                                             {0xb.0a957366fb7a3c9p-3L, 0x1.9f255c26137ap-65},
                                             {0xb.123f581d2ac259p-3L, -0x1.e0bf205a4b7ap-65},
                                             {0xb.19ee8e8c94feb09p-3L, -0x1.de828d363548p-67},
                                             {0xb.21a31a66618fe3bp-3L, 0x1.f0e2989db34ap-65},
                                             {0xb.295cff5e47db4a4p-3L, -0x1.eae4d39f0458p-65},
                                             {0xb.311c412a9112489p-3L, 0x1.f678a6e3cc54p-66},
                                             {0xb.38e0e38419fae18p-3L, -0x1.cc961b184cep-65},
                                             {0xb.40aaea2654b9841p-3L, -0x1.d46ec23066c8p-67},
                                             {0xb.487a58cf4a9c18p-3L, 0x1.2f66bad11726p-65},
                                             {0xb.504f333f9de6484p-3L, 0x1.65f626cdd52cp-65},
                                             {0xb.58297d3a8b9f0d2p-3L, -0x1.c2b4d958bc74p-66},
                                             {0xb.60093a85ed5f76cp-3L, -0x1.2accffe16198p-65},
                                             {0xb.67ee6eea3b22b8fp-3L, 0x1.54db78b9847ap-65},
                                             {0xb.6fd91e328d17791p-3L, 0x1.c597c37755p-69},
                                             {0xb.77c94c2c9d725e9p-3L, -0x1.749e1ac8b21cp-66},
                                             {0xb.7fbefca8ca41e7cp-3L, 0x1.f86d3cf884fp-66},
                                             {0xb.87ba337a1743834p-3L, -0x1.4dd95d2acd0ap-65},
                                             {0xb.8fbaf4762fb9ee9p-3L, 0x1.b879778566b8p-67},
                                             {0xb.97c143756844dbfp-3L, -0x1.50166b163918p-65},
                                             {0xb.9fcd2452c0b9debp-3L, -0x1.b2d8cbaa774p-67},
                                             {0xb.a7de9aebe5fea09p-3L, -0x1.4f3ac8f1cap-73},
                                             {0xb.aff5ab2133e45fbp-3L, 0x1.d3546749164ep-65},
                                             {0xb.b81258d5b704b6fp-3L, 0x1.dc5a451fdfep-68},
                                             {0xb.c034a7ef2e9fb0dp-3L, -0x1.47f5fde9d35p-66},
                                             {0xb.c85c9c560e7b269p-3L, 0x1.a862aadd3dfp-66},
                                             {0xb.d08a39f580c36bfp-3L, -0x1.5dfb81264bc2p-65},
                                             {0xb.d8bd84bb67ed483p-3L, -0x1.dac2346e4412p-65},
                                             {0xb.e0f6809860993e2p-3L, 0x1.26688b26eac6p-65},
                                             {0xb.e935317fc378238p-3L, -0x1.120246a3a634p-65},
                                             {0xb.f1799b67a731083p-3L, -0x1.7ea2f54340f8p-67},
                                             {0xb.f9c3c248e2486f8p-3L, 0x1.dc60d9dca49p-68},
                                             {0xc.0213aa1f0d08dbp-3L, 0x1.bccec9346a9ep-65},
                                             {0xc.0a6956e8836ca8dp-3L, -0x1.e47975715948p-65},
                                             {0xc.12c4cca66709456p-3L, 0x1.f115f5669402p-65},
                                             {0xc.1b260f5ca0fbb33p-3L, 0x1.cd18ef95ea9ep-65},
                                             {0xc.238d2311e3d6673p-3L, -0x1.a128d0737ed6p-65},
                                             {0xc.2bfa0bcfad907c9p-3L, -0x1.3a47c590b67cp-65},
                                             {0xc.346ccda24976407p-3L, 0x1.07642b0945cp-66},
                                             {0xc.3ce56c98d21b15dp-3L, 0x1.6be96da3de68p-66},
                                             {0xc.4563ecc5334cb33p-3L, -0x1.9e8641a562c6p-65},
                                             {0xc.4de8523c2c07baap-3L, 0x1.caa23a90154p-65},
                                             {0xc.5672a115506daddp-3L, 0x1.f156864b26ecp-66},
                                             {0xc.5f02dd6b0bbc3d9p-3L, 0x1.af7e21a2373cp-65},
                                             {0xc.67990b5aa245f79p-3L, 0x1.5439a2c38abcp-65},
                                             {0xc.70352f04336c51ep-3L, -0x1.4a6fc9b2e5b8p-66},
                                             {0xc.78d74c8abb9b15dp-3L, -0x1.f62e8e344ap-66},
                                             {0xc.817f681416452b2p-3L, 0x1.6542ff1fe934p-65},
                                             {0xc.8a2d85c8ffe2c45p-3L, 0x1.86d1a7dadc38p-66},
                                             {0xc.92e1a9d517f0eccp-3L, -0x1.57e98e76dfdap-65},
                                             {0xc.9b9bd866e2f27a3p-3L, -0x1.fc781b57ebbap-65},
                                             {0xc.a45c15afcc72624p-3L, -0x1.eb3cbe96cca8p-66},
                                             {0xc.ad2265e4290774ep-3L, -0x1.6f92d4be0722p-65},
                                             {0xc.b5eecd3b38597c9p-3L, -0x1.2cb3f8ce44acp-65},
                                             {0xc.bec14fef2727c5dp-3L, -0x1.6df06e17428p-68},
                                             {0xc.c799f23d11510e5p-3L, 0x1.7b54498f1d9p-65},
                                             {0xc.d078b86503dcdd2p-3L, -0x1.dec8e7731908p-65},
                                             {0xc.d95da6a9ff06445p-3L, -0x1.3937db545f8p-68},
                                             {0xc.e248c151f8480e4p-3L, -0x1.dca7c706a0d8p-67},
                                             {0xc.eb3a0ca5dc6a55dp-3L, 0x1.415c227dccecp-66},
                                             {0xc.f4318cf191918c1p-3L, 0x1.329e39931b8p-66},
                                             {0xc.fd2f4683f94eeb5p-3L, 0x1.8c5543814c96p-65},
                                             {0xd.06333daef2b2595p-3L, -0x1.495d1cd532d8p-66},
                                             {0xd.0f3d76c75c5db8dp-3L, -0x1.e7117418f194p-66},
                                             {0xd.184df6251699ac6p-3L, 0x1.71f770daad5p-68},
                                             {0xd.2164c023056bcabp-3L, 0x1.fe9d813b7e3p-68},
                                             {0xd.2a81d91f12ae45ap-3L, 0x1.2248e57c3de8p-67},
                                             {0xd.33a5457a3029054p-3L, 0x1.eac60ce06cc8p-66},
                                             {0xd.3ccf099859ac379p-3L, 0x1.bf6562b1e352p-65},
                                             {0xd.45ff29e0972c561p-3L, -0x1.9ecae856a3p-68},
                                             {0xd.4f35aabcfedfa1fp-3L, 0x1.64877bfe9898p-65},
                                             {0xd.5872909ab75d18ap-3L, -0x1.e7128b5d5d9cp-66},
                                             {0xd.61b5dfe9f9bce07p-3L, -0x1.1a6573b6680cp-66},
                                             {0xd.6aff9d1e13ba2fep-3L, -0x1.88929c8e3698p-67},
                                             {0xd.744fccad69d6af4p-3L, 0x1.cd345dcc8168p-66},
                                             {0xd.7da67311797f56ap-3L, -0x1.7e0798af665cp-65},
                                             {0xd.870394c6db32c84p-3L, 0x1.0ab37f1bdb28p-66},
                                             {0xd.9067364d44a929cp-3L, -0x1.7edafc549a32p-65},
                                             {0xd.99d15c278afd7b6p-3L, -0x1.78c2135c1fp-71},
                                             {0xd.a3420adba4d8704p-3L, 0x1.3842c4106dfcp-65},
                                             {0xd.acb946f2ac9cc72p-3L, -0x1.dfbbba6de30cp-66},
                                             {0xd.b63714f8e295255p-3L, 0x1.e6a5107edc6p-67},
                                             {0xd.bfbb797daf23755p-3L, 0x1.ec206ad4f15p-66},
                                             {0xd.c9467913a4f1c92p-3L, -0x1.0b2a65b2e2eap-65},
                                             {0xd.d2d818508324c2p-3L, 0x1.9678d5eb68fep-65},
                                             {0xd.dc705bcd378f7fp-3L, 0x1.5a5c6d2d3bf6p-65},
                                             {0xd.e60f4825e0e9124p-3L, -0x1.17c2e930bdccp-66},
                                             {0xd.efb4e1f9d1037f2p-3L, -0x1.311b0752da98p-67},
                                             {0xd.f9612deb8f0442p-3L, 0x1.1ae04a31c68ap-65},
                                             {0xe.031430a0d99e627p-3L, 0x1.6957810d72f4p-65},
                                             {0xe.0ccdeec2a94e111p-3L, 0x1.9625412374ep-69},
                                             {0xe.168e6cfd3295d23p-3L, 0x1.74f41bad1476p-65},
                                             {0xe.2055afffe83d369p-3L, -0x1.640fbe1cfaeap-65},
                                             {0xe.2a23bc7d7d91226p-3L, -0x1.f1b6d894a1ap-67},
                                             {0xe.33f8972be8a5a51p-3L, 0x1.37fd20f2b3p-68},
                                             {0xe.3dd444c46499619p-3L, -0x1.aeef8955564ap-65},
                                             {0xe.47b6ca0373da88dp-3L, 0x1.9789100b8886p-65},
                                             {0xe.51a02ba8e26d681p-3L, -0x1.5f6886847a8p-66},
                                             {0xe.5b906e77c8348a8p-3L, 0x1.e5e8f4a4edb8p-67},
                                             {0xe.658797368b3a717p-3L, -0x1.07c30048494p-67},
                                             {0xe.6f85aaaee1fce22p-3L, 0x1.f12b1f58a37ep-65},
                                             {0xe.798aadadd5b9cbfp-3L, -0x1.d370dbfeae3p-67},
                                             {0xe.8396a503c4bdc68p-3L, 0x1.e45e4342b1c4p-65},
                                             {0xe.8da9958464b42abp-3L, -0x1.c9de65c91264p-66},
                                             {0xe.97c38406c4f8c57p-3L, -0x1.edc67615dfep-68},
                                             {0xe.a1e4756550eb27bp-3L, 0x1.a9dfad0b0a28p-65},
                                             {0xe.ac0c6e7dd24392fp-3L, -0x1.7e9452647c9p-66},
                                             {0xe.b63b7431736984p-3L, -0x1.785b57e9a6p-66},
                                             {0xe.c0718b64c1cbddcp-3L, 0x1.3e74122017ep-66},
                                             {0xe.caaeb8ffb03ab41p-3L, -0x1.69223284a0dap-65},
                                             {0xe.d4f301ed9942b84p-3L, 0x1.8034b6da993p-65},
                                             {0xe.df3e6b1d418a491p-3L, 0x1.0e6d94741bcp-66},
                                             {0xe.e990f980da3025bp-3L, 0x1.2bbc780c6148p-65},
                                             {0xe.f3eab20e032bc6bp-3L, 0x1.56b8c322b896p-65},
                                             {0xe.fe4b99bdcdaf5cbp-3L, 0x1.195873da5236p-65},
                                             {0xf.08b3b58cbe8b76ap-3L, 0x1.5ac85470178ap-65},
                                             {0xf.13230a7ad094509p-3L, 0x1.d87e85eb699p-66},
                                             {0xf.1d999d8b7708cc1p-3L, 0x1.ade7011cbab2p-65},
                                             {0xf.281773c59ffb13ap-3L, -0x1.767f563370b8p-67},
                                             {0xf.329c9233b6bae9cp-3L, 0x1.e2b75232cap-73},
                                             {0xf.3d28fde3a641a5bp-3L, -0x1.6e9af9b90f3p-65},
                                             {0xf.47bcbbe6db9fddfp-3L, -0x1.290160a961bp-67},
                                             {0xf.5257d152486cc2cp-3L, 0x1.ee7431ebb662p-65},
                                             {0xf.5cfa433e653729p-3L, 0x1.979149f278cep-65},
                                             {0xf.67a416c733f846ep-3L, -0x1.f9da08d6c622p-65},
                                             {0xf.7255510c4288239p-3L, -0x1.725b78a972ecp-66},
                                             {0xf.7d0df730ad13bb9p-3L, -0x1.6f2b6929f08p-71},
                                             {0xf.87ce0e5b2094d9cp-3L, -0x1.00328c0ea2a8p-65},
                                             {0xf.92959bb5dd4ba74p-3L, 0x1.a5bf0d8e4354p-66},
                                             {0xf.9d64a46eb939f35p-3L, 0x1.697049f20884p-66},
                                             {0xf.a83b2db722a033ap-3L, 0x1.f096ec50c576p-65},
                                             {0xf.b3193cc4227c3f4p-3L, 0x1.bd9a9c9a1f18p-65},
                                             {0xf.bdfed6ce5f09c49p-3L, -0x1.8968031a84d4p-65},
                                             {0xf.c8ec01121e447bbp-3L, 0x1.15758860976ap-65},
                                             {0xf.d3e0c0cf486c175p-3L, -0x1.eb03169b387cp-65},
                                             {0xf.dedd1b496a89f35p-3L, -0x1.dcc54263ad64p-66},
                                             {0xf.e9e115c7b8f884cp-3L, -0x1.48b699a8618cp-65},
                                             {0xf.f4ecb59511ec8a5p-3L, 0x1.80dd10bf78c8p-66}};

constexpr double TableStepsPerUnit = 0x1.71547652b82fep+8; // 256 / ln 2
// ln2/256 = Ln2StepHi + Ln2StepLo. Ln2StepHi has 34 significant bits, so
// m * Ln2StepHi is exact for |m| < 2^19 and x - m * Ln2StepHi is exact too.
constexpr double Ln2StepHi = 0x1.62e42fef8p-9;
constexpr double Ln2StepLo = 0x1.1cf79abc9e3b4p-44;
// Adding then subtracting 1.5 * 2^52 rounds a double below 2^51 to an integer,
// which then stands in the low bits of the sum.
constexpr double RoundingShifter = 0x1.8p52;
constexpr int MaxDoubleExponent = 1023;

// 2^k for a k in the normal double range.
double PowerOfTwo(int k)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(k + MaxDoubleExponent) << 52;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The integer held in the low 32 bits of a double shifted by RoundingShifter.
int ShiftedInteger(double shifted)
{
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
}

} // namespace

long double ExpExtended(double x)
{
    const double shifted = x * TableStepsPerUnit + RoundingShifter;
    const int m = ShiftedInteger(shifted);
    const double md = shifted - RoundingShifter;

    // r = rHi + rLo to about 2^-76.
    const double rHi = x - md * Ln2StepHi;
    const double rLo = -(md * Ln2StepLo);
    const double r = rHi + rLo;
    // e^r - 1 - r, Taylor to r^6 (the r^7 term is below 2^-79); split so the
    // terms run side by side.
    const double r2 = r * r;
    const double tail = r2 * (0.5 + r * (1.0 / 6)) + (r2 * r2) * ((1.0 / 24 + r * (1.0 / 120)) + r2 * (1.0 / 720));

    const TExp2Entry& t = Exp2Table[m & (TableSize - 1)];
    // Everything but t.hi * (1 + rHi), small enough for double.
    const double rest = t.lo + t.hiDouble * (rLo + tail);
    long double result = (t.hi * rHi + rest) + t.hi;

    int k = m >> TableBits;      // floor(m / 256), also for negative m
    if (k > MaxDoubleExponent) { // only for x within 0.003 of the overflow threshold
        result *= 2;
        --k;
    }
    return result * PowerOfTwo(k);
}

} // namespace sc
