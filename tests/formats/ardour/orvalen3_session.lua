-- The real-host session of the format tests, run by Ardour's Lua session tool with the Dummy
-- backend, one stage a process:
--   "roll":   a stereo track plays a 1 kHz tone into Orvalen3, whose pre-gain is automated; the
--             transport rolls the given seconds of audio while the output parameters are read
--             through the host; then the session is saved.
--   "export": the saved session is loaded and its first seconds exported in freewheel.
--   "reload": the saved session is loaded, its settings and automation read back, the limiter
--             switched on and its latency read through the host, and a second snapshot saved.
-- The export has a process of its own: Ardour 7.3's session tool now and then corrupts its heap
-- as it frees a finished export (seen with and without Orvalen3 in the session).
-- arg: session folder, "LXVST" or "VST3", stage, seconds to roll. Prints one result a line.
local dir, format, stage, seconds = arg[1], arg[2], arg[3], tonumber (arg[4])
local function say (...) io.stdout:write (table.concat ({...}, " "), "\n") io.stdout:flush () end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""))
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (512)
assert (AudioEngine:start (false) == 0)

-- Waits until done () holds, a minute at most: the engine may run slower than wall clock.
local function wait_for (done)
	for _ = 1, 600 do
		if done () then return end
		ARDOUR.LuaAPI.usleep (100000)
	end
end

-- Parameters by name: a host may list them in an order of its own (Ardour's VST3 host leaves
-- out those it cannot automate).
local function param_index (proc, name)
	local pl = proc:to_insert ():plugin (0)
	for i = 0, pl:parameter_count () - 1 do
		local c, ok = pl:nth_parameter (i, false)
		if ok and pl:parameter_label (c) == name then return i end
	end
	error ("no parameter " .. name)
end

-- Plain values of the plug-in's own ranges; a host that shows the normalised range gets those.
local function host_value (p, idx, v, lo, hi)
	local _, _, d = ARDOUR.LuaAPI.plugin_automation (p, idx)
	if d.lower == 0 and d.upper == 1 and not (lo == 0 and hi == 1) then return (v - lo) / (hi - lo) end
	return v
end
local function plain (p, idx, v, lo, hi)
	local _, _, d = ARDOUR.LuaAPI.plugin_automation (p, idx)
	if d.lower == 0 and d.upper == 1 and not (lo == 0 and hi == 1) then return lo + v * (hi - lo) end
	return v
end

local function pre_gain_control (p)
	return p:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, param_index (p, "PreGain")), false)
end

local function roll ()
	local s = create_session (dir, "orvalen3", 48000)
	assert (s)
	local t = s:new_audio_track (2, 2, nil, 1, "Tone", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	local tone = ARDOUR.LuaAPI.new_luaproc (s, "Orvalen3 Test Tone")
	assert (not tone:isnil ())
	assert (t:add_processor_by_index (tone, 0, nil, true) == 0)
	local p = ARDOUR.LuaAPI.new_plugin (s, "Orvalen3", ARDOUR.PluginType[format], "")
	assert (not p:isnil ())
	assert (t:add_processor_by_index (p, 1, nil, true) == 0)
	say ("plugin", p:display_name ())

	local kOutIL, kPreGain, kWFilterMode = param_index (p, "OUT:IL"), param_index (p, "PreGain"), param_index (p, "WFilter Mode")
	ARDOUR.LuaAPI.set_processor_param (p, kWFilterMode, host_value (p, kWFilterMode, 1, 0, 7)) -- Leq(K)
	ARDOUR.LuaAPI.set_processor_param (p, param_index (p, "Sync"), 1) -- the take starts with the transport
	ARDOUR.LuaAPI.set_processor_param (p, param_index (p, "WriteAutomationData"), 1)
	-- The tone is 3 dB short of -23 LUFS; the automated pre-gain makes it up while rolling.
	local al, cl = ARDOUR.LuaAPI.plugin_automation (p, kPreGain)
	assert (not al:isnil ())
	cl:add (Temporal.timepos_t (0), host_value (p, kPreGain, 3.0, -60, 60), false, true)
	cl:add (Temporal.timepos_t (48000 * 600), host_value (p, kPreGain, 3.0, -60, 60), false, true)
	local ac = pre_gain_control (p)
	assert (not ac:isnil ())
	ac:set_automation_state (ARDOUR.AutoState.Play)

	-- Seconds of audio rolled, not of wall clock: a busy machine's engine falls behind real
	-- time (the wait is ten times the audio at most).
	s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	local shown = 0
	for _ = 1, seconds * 100 do
		ARDOUR.LuaAPI.usleep (100000)
		local rolled = math.min (math.floor (s:transport_sample () / 48000), seconds)
		if rolled > shown then
			shown = rolled
			say ("t", shown, "IL", plain (p, kOutIL, ARDOUR.LuaAPI.get_processor_param (p, kOutIL, true), -144, 144))
		end
		if shown == seconds then break end
	end
	s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	-- The test counts the log against the audio rolled: the transport position once stopped.
	wait_for (function () return s:transport_stopped () end)
	say ("rolled", s:transport_sample ())
	s:save_state ("", false, false, false, false, false)
	-- The session's objects must go before the session: Lua would free them after it.
	t, tone, p, al, cl, ac = nil, nil, nil, nil, nil, nil
	collectgarbage ()
	close_session ()
end

local function export ()
	local s = load_session (dir, "orvalen3")
	assert (s)
	local e = s:simple_export ()
	e:set_range (0, 48000 * 2)
	e:set_folder (dir .. "/export")
	e:set_name ("take")
	e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348") -- "WAV @ session-rate"
	say ("export", tostring (e:run_export ()))
	e = nil
	collectgarbage ()
	close_session ()
end

local function reload ()
	local s = load_session (dir, "orvalen3")
	assert (s)
	local r = s:route_by_name ("Tone")
	assert (not r:isnil ())
	local p = r:nth_plugin (1)
	assert (not p:isnil ())
	say ("reloaded", p:display_name ())
	local kWFilterMode = param_index (p, "WFilter Mode")
	say ("setting WFilterMode", plain (p, kWFilterMode, ARDOUR.LuaAPI.get_processor_param (p, kWFilterMode, true), 0, 7))
	say ("setting Sync", tostring (ARDOUR.LuaAPI.get_processor_param (p, param_index (p, "Sync"), true)))
	say ("setting WriteAutomationData",
		tostring (ARDOUR.LuaAPI.get_processor_param (p, param_index (p, "WriteAutomationData"), true)))
	local ac = pre_gain_control (p)
	say ("automation PreGain", tostring (ac:automation_state () == ARDOUR.AutoState.Play))
	-- The limiter's delay reaches the host with no editor open, and so no idle calls.
	ARDOUR.LuaAPI.set_processor_param (p, param_index (p, "Enable Limiter"), 1)
	wait_for (function () return r:signal_latency () ~= 0 end)
	say ("latency", r:signal_latency ())
	s:save_state ("reloaded", false, false, false, false, false)
	r, p, ac = nil, nil, nil
	collectgarbage ()
	close_session ()
end

if stage == "roll" then roll () elseif stage == "export" then export () else reload () end
say ("done")
