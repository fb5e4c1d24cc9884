-- wrk's script for the check server's load benchmark: each thread posts
-- its share of the bodies of LUMEK_BODIES (one a line: every
-- LUMEK_THREADS-th) in turn, so the requests run through the distinct
-- paragraphs, each once before any comes again; after the first
-- LUMEK_FIRST answers of all threads (counted per thread), the first
-- thread writes the server's VmRSS (LUMEK_SERVER_PID) to LUMEK_RSS_FILE.
local threads = {}
local counter = 0

function setup(thread)
  counter = counter + 1
  thread:set("id", counter)
  table.insert(threads, thread)
end

function init(args)
  bodies = {}
  local thread_count = tonumber(os.getenv("LUMEK_THREADS"))
  local n = 0
  for line in io.lines(os.getenv("LUMEK_BODIES")) do
    if n % thread_count == id - 1 then bodies[#bodies + 1] = line end
    n = n + 1
  end
  next_body = 1
  answered = 0
  bad = 0
  first = math.floor(tonumber(os.getenv("LUMEK_FIRST")) / thread_count)
  wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
end

function request()
  local body = bodies[next_body]
  next_body = next_body % #bodies + 1
  return wrk.format("POST", "/v2/check", nil, body)
end

function response(status, headers, body)
  answered = answered + 1
  if status ~= 200 then bad = bad + 1 end
  if id == 1 and answered == first then
    local status_file = io.open("/proc/" .. os.getenv("LUMEK_SERVER_PID") .. "/status")
    for line in status_file:lines() do
      if line:match("^VmRSS") then
        local out = io.open(os.getenv("LUMEK_RSS_FILE"), "w")
        out:write(line:match("(%d+)"), "\n")
        out:close()
      end
    end
    status_file:close()
  end
end

function done(summary, latency, requests)
  local not_ok = 0
  for _, t in ipairs(threads) do not_ok = not_ok + t:get("bad") end
  io.write(string.format("p50_ms %.3f\np90_ms %.3f\np99_ms %.3f\nmax_ms %.3f\nrequests %d\nseconds %.3f\nper_second %.1f\nnot_ok %d\nerrors %d\n",
    latency:percentile(50) / 1000, latency:percentile(90) / 1000, latency:percentile(99) / 1000, latency.max / 1000,
    summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6), not_ok,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status + summary.errors.timeout))
end
