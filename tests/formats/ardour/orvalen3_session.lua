-- The real-host session of the format tests, run by ardour7-lua with the Dummy backend:
-- a stereo track plays a 1 kHz tone into Orvalen3, whose pre-gain is automated; the transport
-- rolls in real time while the output parameters are read through the host; then a freewheel
-- export, a save, a reload and a second snapshot of the reloaded session.
-- arg: session folder, "LXVST" or "VST3", seconds to roll. Prints one result a line.
local dir, format, seconds = arg[1], arg[2], tonumber (arg[3])
local function say (...) io.stdout:write (table.concat ({...}, " "), "\n") io.stdout:flush () end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""))
AudioEngine:set_sample_rate (48000)
AudioEngine:set_buffer_size (512)
assert (AudioEngine:start (false) == 0)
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
local kOutIL, kSync, kWriteAutomationData, kPreGain, kWFilterMode = param_index (p, "OUT:IL"), param_index (p, "Sync"),
	param_index (p, "WriteAutomationData"), param_index (p, "PreGain"), param_index (p, "WFilter Mode")

-- Plain values of the plug-in's own ranges; a host that shows the normalised range gets those.
local function host_value (idx, v, lo, hi)
	local _, _, d = ARDOUR.LuaAPI.plugin_automation (p, idx)
	if d.lower == 0 and d.upper == 1 and not (lo == 0 and hi == 1) then return (v - lo) / (hi - lo) end
	return v
end
local function plain (idx, v, lo, hi)
	local _, _, d = ARDOUR.LuaAPI.plugin_automation (p, idx)
	if d.lower == 0 and d.upper == 1 and not (lo == 0 and hi == 1) then return lo + v * (hi - lo) end
	return v
end
ARDOUR.LuaAPI.set_processor_param (p, kWFilterMode, host_value (kWFilterMode, 1, 0, 7)) -- Leq(K)
ARDOUR.LuaAPI.set_processor_param (p, kSync, 1)        -- the take starts with the transport
ARDOUR.LuaAPI.set_processor_param (p, kWriteAutomationData, 1)
-- The tone is 3 dB short of -23 LUFS; the automated pre-gain makes it up while rolling.
local al, cl, pd = ARDOUR.LuaAPI.plugin_automation (p, kPreGain)
assert (not al:isnil ())
cl:add (Temporal.timepos_t (0), host_value (kPreGain, 3.0, -60, 60), false, true)
cl:add (Temporal.timepos_t (48000 * 600), host_value (kPreGain, 3.0, -60, 60), false, true)
local ac = p:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, kPreGain), false)
assert (not ac:isnil ())
ac:set_automation_state (ARDOUR.AutoState.Play)

s:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
for i = 1, seconds do
	ARDOUR.LuaAPI.usleep (1000000)
	say ("t", i, "IL", plain (kOutIL, ARDOUR.LuaAPI.get_processor_param (p, kOutIL, true), -144, 144))
end
s:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (300000)

-- Export the first seconds in freewheel.
local e = s:simple_export ()
e:set_range (0, 48000 * 2)
e:set_folder (dir .. "/export")
e:set_name ("take")
e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348") -- "WAV @ session-rate"
say ("export", tostring (e:run_export ()))

s:save_state ("", false, false, false, false, false)
-- The session's objects must go before the session: Lua would free them after it.
t, tone, p, al, cl, pd, ac, e = nil, nil, nil, nil, nil, nil, nil, nil
collectgarbage ()
close_session ()

-- Reload: the settings and the automation come back; a second snapshot holds the restored state.
s = load_session (dir, "orvalen3")
assert (s)
local r = s:route_by_name ("Tone")
assert (not r:isnil ())
p = r:nth_plugin (1)
assert (not p:isnil ())
kSync, kWriteAutomationData, kPreGain, kWFilterMode = param_index (p, "Sync"), param_index (p, "WriteAutomationData"),
	param_index (p, "PreGain"), param_index (p, "WFilter Mode")
say ("reloaded", p:display_name ())
say ("setting WFilterMode", plain (kWFilterMode, ARDOUR.LuaAPI.get_processor_param (p, kWFilterMode, true), 0, 7))
say ("setting Sync", tostring (ARDOUR.LuaAPI.get_processor_param (p, kSync, true)))
say ("setting WriteAutomationData", tostring (ARDOUR.LuaAPI.get_processor_param (p, kWriteAutomationData, true)))
local ac2 = p:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, kPreGain), false)
say ("automation PreGain", tostring (ac2:automation_state () == ARDOUR.AutoState.Play))
s:save_state ("reloaded", false, false, false, false, false)
r, p, ac2 = nil, nil, nil
collectgarbage ()
close_session ()
say ("done")
