-- wrk script of service_bench: signed reads of /interface/user?action=getUserInfo.
-- Each request carries a time stamp t and its signature m, made the way the service checks
-- them (two MD5 digests, see account/protocol.h); the stamp follows the clock, so every
-- request is one a client could have sent at that second. The signature holds no nonce, and
-- a read may be repeated, so requests within one second share their stamp.
--
-- Arguments (after "--"): addend firstStart firstLength secondStart userName
-- At the end it prints "rejected: N": replies that are not the user's record (a refused
-- signature or an unknown user), on top of wrk's own error counts.

local bit = require("bit")
local band, bor, bxor, bnot = bit.band, bit.bor, bit.bxor, bit.bnot
local rol, tobit, bswap, tohex = bit.rol, bit.tobit, bit.bswap, bit.tohex

local K, S = {}, {}
for i = 0, 63 do
    K[i] = tobit(math.floor(math.abs(math.sin(i + 1)) * 2 ^ 32))
end
local shifts = { { 7, 12, 17, 22 }, { 5, 9, 14, 20 }, { 4, 11, 16, 23 }, { 6, 10, 15, 21 } }
for i = 0, 63 do
    S[i] = shifts[math.floor(i / 16) + 1][i % 4 + 1]
end

-- 32 lowercase hexadecimal characters.
local function md5hex(message)
    local length = #message
    local bits = length * 8
    local tail = {}
    for i = 0, 7 do
        tail[#tail + 1] = string.char(math.floor(bits / 256 ^ i) % 256)
    end
    message = message .. "\128" .. string.rep("\0", (55 - length) % 64) .. table.concat(tail)
    local a0, b0 = tobit(0x67452301), tobit(0xefcdab89)
    local c0, d0 = tobit(0x98badcfe), tobit(0x10325476)
    local M = {}
    for chunk = 1, #message, 64 do
        for j = 0, 15 do
            local b1, b2, b3, b4 = message:byte(chunk + 4 * j, chunk + 4 * j + 3)
            M[j] = tobit(b1 + b2 * 256 + b3 * 65536 + b4 * 16777216)
        end
        local A, B, C, D = a0, b0, c0, d0
        for i = 0, 63 do
            local F, g
            if i < 16 then
                F, g = bor(band(B, C), band(bnot(B), D)), i
            elseif i < 32 then
                F, g = bor(band(D, B), band(bnot(D), C)), (5 * i + 1) % 16
            elseif i < 48 then
                F, g = bxor(B, C, D), (3 * i + 5) % 16
            else
                F, g = bxor(C, bor(B, bnot(D))), (7 * i) % 16
            end
            F = tobit(F + A + K[i] + M[g])
            A, D, C = D, C, B
            B = tobit(B + rol(F, S[i]))
        end
        a0, b0 = tobit(a0 + A), tobit(b0 + B)
        c0, d0 = tobit(c0 + C), tobit(d0 + D)
    end
    return tohex(bswap(a0)) .. tohex(bswap(b0)) .. tohex(bswap(c0)) .. tohex(bswap(d0))
end

local addend, firstStart, firstLength, secondStart, user = 20130917, 4, 21, 6, "bench0"
local stampOf, request_ = nil, nil
rejected = 0

function init(args)
    if #args >= 5 then
        addend, firstStart, firstLength, secondStart, user =
            tonumber(args[1]), tonumber(args[2]), tonumber(args[3]), tonumber(args[4]), args[5]
    end
end

-- The stamp: whole seconds since 1970, low 32 bits, signed.
local function stamp()
    local now = os.time() % 4294967296
    if now >= 2147483648 then
        now = now - 4294967296
    end
    return now
end

local function signature(t)
    local first = md5hex(string.format("%d", t + addend))
    local second = md5hex(first:sub(firstStart + 1, firstStart + firstLength))
    return second:sub(secondStart + 1, secondStart + 24)
end

function request()
    local t = stamp()
    if t ~= stampOf then
        stampOf = t
        local path = string.format("/interface/user?t=%d&m=%s&action=getUserInfo&username=%s",
                                   t, signature(t), user)
        request_ = wrk.format("GET", path)
    end
    return request_
end

function response(status, headers, body)
    if status == 200 and body:sub(1, 9) ~= '{"code":1' then
        rejected = rejected + 1
    end
end

local threads = {}

function setup(thread)
    threads[#threads + 1] = thread
end

function done(summary, latency, requests)
    local total = 0
    for _, thread in ipairs(threads) do
        total = total + thread:get("rejected")
    end
    io.write(string.format("rejected: %d\n", total))
end
